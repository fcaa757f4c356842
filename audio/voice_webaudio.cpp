// The Web Audio voice (the web build): the soundtrack, made in the page by the composer in
// pieces (Module.vantorelSoundtrack: {pieces, frames, done}, interleaved 16-bit stereo),
// played by the page's player (Module.vantorelStartPlayer, an AudioWorklet node) from the
// pieces there are, or, in a browser without AudioWorklet, from one AudioBufferSourceNode
// once the whole soundtrack is made. The player marks where the sound starts, runs dry
// waiting for the composer, and goes on ({at, played, playing}: from context frame `at` on,
// frame `played`, moving or standing); the played position is the sound's frame at the
// context's time being heard, so the demo time follows what is heard and stands while the
// player waits. Between the context's updates it runs on at the sound's rate, at most one
// update ahead, with the updates' jitter smoothed out (the voice tail).
//
// The context must start inside a user gesture (the Play click). A context that the
// browser suspends or interrupts later (power saving, another app taking the device) is
// resumed on the next gesture and when the page is shown again; meanwhile its time, and so
// the demo time, stands still with the sound. Only a context that cannot be made (or its
// player not loaded), that has not run at all a second after the start, or that is closed
// leaves the show silent on the page's monotonic clock, and the page says so.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice_tail.h"

namespace {

// Starts the player (or the buffer) on the context that the page made in the Play click
// (Module.vantorelSound: {context} at 44,100 Hz asked for, with the player loaded, or
// {error}). rate is the soundtrack's. Returns 0 when there is no soundtrack or Web Audio
// fails; the reason goes to the console.
EM_JS(int, web_voice_start, (int rate), {
    const track = Module.vantorelSoundtrack;
    const startPlayer = Module.vantorelStartPlayer;
    const sound = Module.vantorelSound;
    Module.vantorelSound = null;
    if (!track || !(startPlayer ? track.frames > 0 : track.done)) {
        console.error("vantorel: no soundtrack has been made");
        if (sound && sound.context) sound.context.close();
        return 0;
    }
    try {
        if (!sound || sound.error) throw sound ? sound.error : new Error("no context was made");
        const context = sound.context;
        const voice = {context : context, rate : rate, marks : [], player : null, since : performance.now(), ran : false,
                       heard : -1, heardAt : 0, step : 0, stamped : false};
        if (startPlayer) {
            // The player's samples are the context's: it must run at the soundtrack's rate.
            if (context.sampleRate !== rate) {
                context.close();
                throw new Error("the sound device runs at " + context.sampleRate + " Hz");
            }
            voice.player = startPlayer(context, (mark) => {
                voice.marks.push(mark);
                if (mark.played > 0 && Module.vantorelNotice)
                    Module.vantorelNotice(mark.playing ? null : "waiting for the soundtrack to be made");
            });
        } else {
            // A context at another rate resamples the buffer, which keeps its own 44,100 Hz;
            // the position below is in seconds either way.
            if (context.sampleRate !== rate)
                console.log("vantorel: the sound device runs at " + context.sampleRate + " Hz");
            const buffer = context.createBuffer(2, track.frames, rate);
            const left = buffer.getChannelData(0);
            const right = buffer.getChannelData(1);
            let i = 0;
            for (const piece of track.pieces)
                for (let k = 0; k < piece.length; k += 2, i++) {
                    left[i] = piece[k] / 32768;
                    right[i] = piece[k + 1] / 32768;
                }
            const source = context.createBufferSource();
            source.buffer = buffer;
            source.connect(context.destination);
            // Scheduled at the context's time now: while the context is suspended its time
            // stands still, so the position counts from when it really plays.
            const startTime = context.currentTime;
            source.start(startTime);
            voice.marks.push({at : startTime * rate, played : 0, playing : true});
        }
        // The sound's frame at a time of the context, and whether it moves on from there:
        // from the last mark at or before it (none: not started yet).
        voice.soundAt = (time) => {
            const frame = time * rate;
            for (let i = voice.marks.length - 1; i >= 0; i--) {
                const mark = voice.marks[i];
                if (mark.at <= frame)
                    return mark.playing ? [mark.played + (frame - mark.at), true] : [mark.played, false];
            }
            return [0, false];
        };
        // A paused context goes on at the next gesture, or when the page is shown again.
        voice.resume = () => {
            if (context.state === "suspended" || context.state === "interrupted")
                context.resume().catch(() => {});
        };
        voice.shown = () => {
            if (document.visibilityState === "visible") voice.resume();
        };
        const gestures = ["pointerdown", "keydown", "touchend"];
        for (const type of gestures) addEventListener(type, voice.resume, true);
        document.addEventListener("visibilitychange", voice.shown);
        voice.close = () => {
            for (const type of gestures) removeEventListener(type, voice.resume, true);
            document.removeEventListener("visibilitychange", voice.shown);
            if (voice.player) voice.player.stop();
            if (context.state !== "closed") context.close();
            if (Module.vantorelNotice) Module.vantorelNotice(null);
        };
        context.resume();
        Module.vantorelVoice = voice;
        return 1;
    } catch (error) {
        console.error("vantorel: Web Audio: " + error);
        if (sound && sound.context && sound.context.state !== "closed") sound.context.close();
        return 0;
    }
});

// Reads the context into reading[0..2]: the sample frames heard at the last update of the
// context's output, the frames of one such update, and the nanoseconds since it (both 0
// while the sound stands, before its start or while the player waits). Returns 0 when
// running, 1 while paused (or not yet running in the first second), 2 when it never ran in
// the first second, 3 when it was closed.
EM_JS(int, web_voice_read, (double* reading), {
    const voice = Module.vantorelVoice;
    const context = voice.context;
    if (context.state === "closed") return 3;
    if (context.state !== "running")
        return voice.ran || performance.now() - voice.since <= 1000 ? 1 : 2;
    voice.ran = true;
    const now = performance.now();
    // The output timestamp pairs the context time being heard with the moment it is heard;
    // without one (or before the first), the context's time less the output latency counts
    // from when it was first seen.
    // (Some browsers give the moment of the call itself as the output timestamp's moment:
    // a time heard counts from when it was first given.)
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    const stamped = stamp && stamp.contextTime > 0 && stamp.performanceTime > 0;
    const latency = (context.outputLatency || 0) + (context.baseLatency || 0);
    const heard = stamped ? stamp.contextTime : context.currentTime - latency;
    const at = heard === voice.heard ? voice.heardAt : stamped ? Math.min(stamp.performanceTime, now) : now;
    if (heard !== voice.heard) {
        // The time moves in whole updates of the output; the last one's size is the most by
        // which the estimate may run ahead of what was reported (not measured across a
        // change from one way of reading to the other).
        if (voice.heard >= 0 && heard > voice.heard && stamped === voice.stamped)
            voice.step = Math.min(heard - voice.heard, 0.1);
        voice.heard = heard;
        voice.stamped = stamped;
    }
    voice.heardAt = at;
    const [played, moving] = voice.soundAt(heard);
    HEAPF64[reading >> 3] = played;
    HEAPF64[(reading >> 3) + 1] = moving ? voice.step * voice.rate : 0;
    HEAPF64[(reading >> 3) + 2] = moving ? (now - at) * 1e6 : 0;
    return 0;
});

EM_JS(void, web_voice_close, (), {
    if (Module.vantorelVoice) Module.vantorelVoice.close();
    Module.vantorelVoice = null;
});

EM_JS(void, web_voice_notice, (const char* text), {
    if (Module.vantorelNotice) Module.vantorelNotice(UTF8ToString(text));
});

// Tests only: the page's list of played counts (Module.vantorelClockScript), one taken per
// read, the last one kept; no sound is made.
EM_JS(int, web_voice_script_given, (), { return Module.vantorelClockScript ? 1 : 0; });
EM_JS(double, web_voice_scripted, (), {
    const script = Module.vantorelClockScript;
    return script.length > 1 ? script.shift() : script[0];
});

bool scripted = false;

VoiceOpened open_voice() {
    const int64_t from_ns = steady_now_ns();
    scripted = web_voice_script_given() != 0;
    if (!scripted && web_voice_start(static_cast<int>(SOUNDTRACK_RATE)) == 0) return {"no Web Audio", 0};
    return {nullptr, from_ns};
}

VoiceReport read_voice() {
    VoiceReport report;
    if (scripted) {
        report.state = VoiceState::scripted;
        report.reported = static_cast<uint64_t>(std::max(0.0, web_voice_scripted()));
        return report;
    }
    double reading[3] = {0, 0, 0};
    const int state = web_voice_read(reading);
    if (state >= 2) {
        web_voice_close();
        report.state = VoiceState::failed;
        report.reason = state == 2 ? "the sound did not start" : "the sound was closed";
        return report;
    }
    if (state == 1) {
        report.state = VoiceState::waiting;
        return report;
    }
    report.reported = static_cast<uint64_t>(std::floor(std::max(0.0, reading[0])));
    report.step = static_cast<uint64_t>(std::llround(reading[1]));
    report.since_ns = static_cast<int64_t>(reading[2]);
    report.read_ns = steady_now_ns();
    return report;
}

const char* driver_name() { return scripted ? "script" : "webaudio"; }

// The console has the line, and the page shows it.
void say_line(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    web_voice_notice(line);
}

// The player can report a frame past the soundtrack's end; the count stops there.
const VoiceBackend backend = {open_voice, read_voice, nullptr, nullptr, driver_name, nullptr,
                              say_line, "running silent on the page's clock", SOUNDTRACK_FRAMES};

}  // namespace

const VoiceBackend& platform_voice() { return backend; }
