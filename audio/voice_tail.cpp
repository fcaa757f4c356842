/*
 * Turns a backend's position reports into one running count of frames heard, and moves to the
 * fallback clock when the backend cannot open or fails. All state sits in one Tail without a lock,
 * so the calls belong on one thread. Reading the count also advances it: a playing read is
 * smoothed from the count and time the previous one left behind.
 */
#include "audio/voice_tail.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/clock.h"
#include "audio/voice.h"

namespace {

struct Tail {
    const VoiceBackend* backend = nullptr;  // null before the start
    const char* program = "";
    bool silent = false;  // on the fallback clock
    bool paused = false;
    uint64_t held = 0;     // the count while paused
    uint64_t last = 0;     // the count returned last (it never goes back between seeks)
    int64_t last_ns = 0;   // the reading it came from
};

Tail tail;

// The one line that says the show goes on silent, then the fallback clock from `from`.
void go_silent(const char* reason, const char* going_on, uint64_t from) {
    const std::string line = std::string(tail.program) + ": " + reason + "; " +
                             (going_on != nullptr ? going_on : tail.backend->going_on);
    if (tail.backend->say != nullptr) {
        tail.backend->say(line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    tail.silent = true;
    fallback_clock_start_from(from);
}

bool device_controls() { return !tail.silent && tail.backend->pause != nullptr; }

}  // namespace

void voice_tail_start(const VoiceBackend& backend, const char* program) {
    tail = Tail{};
    tail.backend = &backend;
    tail.program = program;
    const VoiceOpened opened = backend.open();
    if (opened.failed != nullptr) {
        go_silent(opened.failed, nullptr, 0);
        return;
    }
    tail.last_ns = opened.from_ns;
}

uint64_t voice_tail_frames() {
    if (tail.backend == nullptr) return 0;
    // Tested before the silent case because the fallback clock runs on during a pause; the held
    // count hides that until resuming restarts the clock.
    if (tail.paused) return tail.held;
    if (tail.silent) return fallback_clock_frames();
    const VoiceReport r = tail.backend->read();
    switch (r.state) {
    case VoiceState::failed:
        go_silent(r.reason, r.going_on, tail.last);
        return fallback_clock_frames();
    case VoiceState::waiting:
        // The time waited counts as time between readings when the sound goes on.
        return tail.last;
    case VoiceState::scripted:
        return r.reported;
    case VoiceState::playing:
        break;
    }
    const uint64_t estimate = frames_heard_estimate(r.reported, r.behind, r.step, r.since_ns);
    const uint64_t most = frames_heard_estimate(r.reported, r.behind, r.step, INT64_MAX);
    // With 10240 reported, 1024 behind, a step of 1024 and 10 ms since, the estimate is 9216 + 441
    // = 9657 and the most 10240. From 9200 read 10 ms ago, the pace gives 9641 and a tenth of the
    // gap makes it 9642.
    tail.last = std::min(frames_played_smooth(tail.last, r.read_ns - tail.last_ns, estimate, most),
                         tail.backend->last_frame);
    tail.last_ns = r.read_ns;
    return tail.last;
}

uint64_t voice_tail_device_frames() {
    if (tail.backend == nullptr || tail.silent) return voice_tail_frames();
    const VoiceReport r = tail.backend->read();
    if (r.state != VoiceState::playing) return voice_tail_frames();
    // Before the first buffer is heard, behind can exceed reported; the min gives 0 there instead
    // of an unsigned wrap.
    return r.reported - std::min(r.behind, r.reported);
}

const char* voice_tail_driver() {
    return tail.backend == nullptr || tail.silent ? "none" : tail.backend->driver();
}

void voice_tail_pause(bool paused) {
    if (tail.backend == nullptr || paused == tail.paused) return;
    if (paused) {
        // Read before the flag is set, since a paused read returns the old held count. This read
        // may also find the voice failed, and device_controls then leaves the device alone.
        tail.held = voice_tail_frames();
        if (device_controls()) tail.backend->pause(true);
        tail.paused = true;
    } else {
        tail.paused = false;
        voice_tail_seek(tail.held);
        if (device_controls()) tail.backend->pause(false);
    }
}

bool voice_tail_paused() { return tail.paused; }

void voice_tail_seek(uint64_t frame) {
    if (tail.backend == nullptr) return;
    if (tail.silent) {
        fallback_clock_start_from(frame);
    } else if (tail.backend->seek != nullptr) {
        tail.backend->seek(frame);
    }
    tail.held = frame;
    // Overwritten even when lower: smoothing never returns less than last, so a backward seek
    // would otherwise stick.
    tail.last = frame;
    tail.last_ns = steady_now_ns();
}

void voice_tail_stop() {
    // Also runs on the fallback clock, so a backend's close must cope with a voice that never
    // opened.
    if (tail.backend != nullptr && tail.backend->close != nullptr) tail.backend->close();
    tail = Tail{};
}

// The show's voice: the platform's, from frame 0, once.

void soundtrack_start() { voice_tail_start(platform_voice(), "vantorel"); }

uint64_t soundtrack_frames_played() { return voice_tail_frames(); }

const char* soundtrack_driver() { return voice_tail_driver(); }
