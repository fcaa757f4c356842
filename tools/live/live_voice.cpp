#include "tools/live/live_voice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "tools/live/live_time.h"

namespace {

constexpr uint64_t DEVICE_BUFFER_FRAMES = 1024;

struct Voice {
    SDL_AudioDeviceID device = 0;
    bool paused = false;
    // Shared with the callback, which runs with the device locked: the next frame to hand
    // over, and when the last buffer was handed (0: none since the last seek).
    uint64_t handed = 0;
    int64_t handed_at_ns = 0;
    // Main thread only: the position never goes back between seeks, and stays put while
    // paused; last_read_ns is when it was read. Without a device, the position is
    // start_position plus the time since start_ns.
    uint64_t last_reported = 0;
    int64_t last_read_ns = 0;
    int64_t start_ns = 0;
    uint64_t start_position = 0;
};

Voice voice;

void SDLCALL fill(void*, Uint8* stream, int length) {
    const uint64_t position = voice.handed;
    voice.handed = position + soundtrack_copy(stream, static_cast<size_t>(length), position);
    voice.handed_at_ns = steady_now_ns();
}

// As the show's voice reads its clock: the frames heard, estimated from the last callback
// and followed smoothly.
uint64_t position_now() {
    if (voice.paused) return voice.last_reported;
    const int64_t now = steady_now_ns();
    if (voice.device == 0) {
        const uint64_t played = voice.start_position + frames_in_ns(now - voice.start_ns);
        return std::min<uint64_t>(played, SOUNDTRACK_FRAMES);
    }
    SDL_LockAudioDevice(voice.device);
    const uint64_t handed = voice.handed;
    const int64_t at = voice.handed_at_ns;
    SDL_UnlockAudioDevice(voice.device);
    const int64_t since = at != 0 ? now - at : 0;
    const uint64_t estimate = frames_heard_estimate(handed, DEVICE_BUFFER_FRAMES, DEVICE_BUFFER_FRAMES, since);
    const uint64_t most = frames_heard_estimate(handed, DEVICE_BUFFER_FRAMES, DEVICE_BUFFER_FRAMES, INT64_MAX);
    const uint64_t position = frames_played_smooth(voice.last_reported, now - voice.last_read_ns, estimate, most);
    voice.last_read_ns = now;
    return position;
}

}  // namespace

void live_voice_start() {
    SDL_AudioSpec want{};
    want.freq = SOUNDTRACK_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = SOUNDTRACK_CHANNELS;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = fill;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        voice.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (voice.device == 0)
        std::fprintf(stderr, "vantorel-live: no audio device (%s); running silent on the system clock\n",
                     SDL_GetError());
    live_voice_seek(0);
    if (voice.device != 0) SDL_PauseAudioDevice(voice.device, 0);
}

int64_t live_voice_position() {
    voice.last_reported = position_now();
    return static_cast<int64_t>(voice.last_reported);
}

void live_voice_seek(int64_t position) {
    const uint64_t at = static_cast<uint64_t>(clamp_position(position));
    if (voice.device != 0) SDL_LockAudioDevice(voice.device);
    voice.handed = at;
    voice.handed_at_ns = 0;
    if (voice.device != 0) SDL_UnlockAudioDevice(voice.device);
    voice.last_reported = at;
    voice.last_read_ns = steady_now_ns();
    voice.start_position = at;
    voice.start_ns = voice.last_read_ns;
}

void live_voice_set_paused(bool paused) {
    if (paused == voice.paused) return;
    const int64_t position = live_voice_position();
    if (paused) {
        // The callback stops; the position holds where it was read.
        if (voice.device != 0) SDL_PauseAudioDevice(voice.device, 1);
        voice.paused = true;
    } else {
        voice.paused = false;
        live_voice_seek(position);
        if (voice.device != 0) SDL_PauseAudioDevice(voice.device, 0);
    }
}

bool live_voice_paused() { return voice.paused; }

const char* live_voice_driver() {
    if (voice.device == 0) return "none";
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "none";
}

void live_voice_stop() {
    if (voice.device != 0) SDL_CloseAudioDevice(voice.device);
    voice = Voice{};
}
