#include "tools/live/live_voice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice_sdl.h"
#include "tools/live/live_time.h"

namespace {

// The sound plays on the show's own SDL device (audio/voice_sdl.h); this adds what the show
// never does: a pause, a seek, and a system clock that can do both when there is no device.
struct Voice {
    bool device = false;
    bool paused = false;
    uint64_t held = 0;  // the position while paused
    // Without a device the position is start_position plus the time since start_ns.
    int64_t start_ns = 0;
    uint64_t start_position = 0;
};

Voice voice;

}  // namespace

void live_voice_start() {
    voice.device = sdl_voice_open();
    if (!voice.device)
        std::fprintf(stderr, "vantorel-live: no audio device (%s); running silent on the system clock\n",
                     SDL_GetError());
    live_voice_seek(0);
    if (voice.device) sdl_voice_pause(false);
}

int64_t live_voice_position() {
    if (voice.paused) return static_cast<int64_t>(voice.held);
    if (voice.device) return static_cast<int64_t>(sdl_voice_frames_heard());
    const uint64_t played = voice.start_position + frames_in_ns(steady_now_ns() - voice.start_ns);
    return static_cast<int64_t>(std::min<uint64_t>(played, SOUNDTRACK_FRAMES));
}

void live_voice_seek(int64_t position) {
    const uint64_t at = static_cast<uint64_t>(clamp_position(position));
    if (voice.device) sdl_voice_seek(at);
    voice.held = at;
    voice.start_position = at;
    voice.start_ns = steady_now_ns();
}

void live_voice_set_paused(bool paused) {
    if (paused == voice.paused) return;
    if (paused) {
        // The callback stops; the position holds where it was read.
        voice.held = static_cast<uint64_t>(live_voice_position());
        if (voice.device) sdl_voice_pause(true);
        voice.paused = true;
    } else {
        voice.paused = false;
        live_voice_seek(static_cast<int64_t>(voice.held));
        if (voice.device) sdl_voice_pause(false);
    }
}

bool live_voice_paused() { return voice.paused; }

const char* live_voice_driver() { return voice.device ? sdl_voice_driver() : "none"; }

void live_voice_stop() {
    sdl_voice_close();
    voice = Voice{};
}
