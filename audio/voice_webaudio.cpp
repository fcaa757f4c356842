// The Web Audio voice (the web build): the soundtrack, made in the page by the composer and
// handed over as Module.vantorelSoundtrack (interleaved 16-bit stereo), played once from an
// AudioBufferSourceNode. The played position is the context's time since the source was
// started, so the demo time follows what is heard. The context must start inside a user
// gesture (the Play click); if it cannot be made, or is still not running a second after
// the start, the show runs silent on the page's monotonic clock and the page says so.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {

// Creates the context (44,100 Hz asked for), the buffer and the source, and starts it.
// Returns 0 when there is no soundtrack or Web Audio fails; the reason goes to the console.
EM_JS(int, web_voice_start, (), {
    const pcm = Module.vantorelSoundtrack;
    if (!pcm) {
        console.error("vantorel: no soundtrack has been made");
        return 0;
    }
    try {
        const context = new AudioContext({sampleRate : 44100});
        // A context at another rate resamples the buffer, which keeps its own 44,100 Hz;
        // the position below is in seconds either way.
        if (context.sampleRate !== 44100)
            console.log("vantorel: the sound device runs at " + context.sampleRate + " Hz");
        const frames = pcm.length / 2;
        const buffer = context.createBuffer(2, frames, 44100);
        const left = buffer.getChannelData(0);
        const right = buffer.getChannelData(1);
        for (let i = 0; i < frames; i++) {
            left[i] = pcm[2 * i] / 32768;
            right[i] = pcm[2 * i + 1] / 32768;
        }
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(context.destination);
        // Scheduled at the context's time now: while the context is suspended its time
        // stands still, so the position counts from when it really plays.
        const startTime = context.currentTime;
        source.start(startTime);
        context.resume();
        Module.vantorelVoice = {context : context, startTime : startTime, since : performance.now()};
        return 1;
    } catch (error) {
        console.error("vantorel: Web Audio: " + error);
        return 0;
    }
});

// Seconds played, or -1 while the context is not running; -2 once it has not run for a
// second since the start.
EM_JS(double, web_voice_position, (), {
    const voice = Module.vantorelVoice;
    if (voice.context.state !== "running")
        return performance.now() - voice.since > 1000 ? -2 : -1;
    const latency = (voice.context.outputLatency || 0) + (voice.context.baseLatency || 0);
    return Math.max(0, voice.context.currentTime - latency - voice.startTime);
});

EM_JS(void, web_voice_close, (), {
    if (Module.vantorelVoice) Module.vantorelVoice.context.close();
    Module.vantorelVoice = null;
});

EM_JS(void, web_voice_notice, (const char* text), {
    if (Module.vantorelNotice) Module.vantorelNotice(UTF8ToString(text));
});

// Tests only: the page's list of played counts (Module.vantorelClockScript), one taken
// per read, the last one kept; no sound is made. -1 once the list is used up.
EM_JS(double, web_voice_scripted, (), {
    const script = Module.vantorelClockScript;
    if (!script || script.length === 0) return -1;
    return script.length > 1 ? script.shift() : script[0];
});
EM_JS(int, web_voice_script_given, (), { return Module.vantorelClockScript ? 1 : 0; });

bool playing = false;
bool scripted = false;
uint64_t floor_frames = 0;  // the count reported before: it never goes back

void go_silent(const char* reason) {
    char line[160];
    std::snprintf(line, sizeof line, "vantorel: %s; running silent on the page's clock", reason);
    std::fprintf(stderr, "%s\n", line);
    web_voice_notice(line);
    playing = false;
    fallback_clock_start_from(floor_frames);
}

}  // namespace

void soundtrack_start() {
    floor_frames = 0;
    scripted = web_voice_script_given() != 0;
    if (scripted) return;
    playing = web_voice_start() != 0;
    if (!playing) go_silent("no Web Audio");
}

uint64_t soundtrack_frames_played() {
    if (scripted) return static_cast<uint64_t>(std::max(0.0, web_voice_scripted()));
    if (!playing) return fallback_clock_frames();
    const double seconds = web_voice_position();
    if (seconds == -2) {
        web_voice_close();
        go_silent("the sound did not start");
        return fallback_clock_frames();
    }
    if (seconds < 0) return floor_frames;
    const auto frames = static_cast<uint64_t>(std::floor(seconds * SOUNDTRACK_RATE));
    floor_frames = std::max(floor_frames, std::min(frames, SOUNDTRACK_FRAMES));
    return floor_frames;
}

const char* soundtrack_driver() { return scripted ? "script" : playing ? "webaudio" : "none"; }
