// The soundtrack voice over SDL2: a callback copies the embedded PCM to the device and
// records how many frames it has handed over, and when. The frames played are the frames
// handed less what is not yet heard at that moment: the buffer just filled and, on
// PulseAudio, the server's own latency; between two callbacks the count goes on at the
// soundtrack's rate from the last one, so successive video frames see the time move
// smoothly instead of in whole device buffers, and the callbacks' jitter is smoothed
// out (frames_played_smooth).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {

// The last callback's position and time, published under a sequence count (odd while the
// audio thread writes) so the main thread never pairs a count with another call's time.
std::atomic<uint32_t> sequence{0};
std::atomic<uint64_t> frames_handed{0};
std::atomic<int64_t> handed_at_ns{0};

uint64_t device_buffer_frames = 0;
uint64_t unheard_frames = 0;  // handed over but not yet heard, at a callback
bool using_fallback = false;
uint64_t last_reported = 0;  // main thread only: the count returned last, and when
int64_t last_read_ns = 0;

// Frames that the audio driver holds between what SDL hands it and what is heard. SDL's
// PulseAudio output asks the server for an overall latency (stream buffer and sink
// together) of one device buffer, which the server grants: measured end to end on a null
// sink, the sound is heard one buffer after the other drivers' model puts it. SDL does
// not report the latency itself, and the callbacks' pace cannot reveal it (it is the
// same for any latency).
uint64_t driver_latency_frames(const char* driver, uint64_t buffer) {
    return driver != nullptr && std::strcmp(driver, "pulseaudio") == 0 ? buffer : 0;
}

void SDLCALL fill(void*, Uint8* stream, int length) {
    const uint64_t position = frames_handed.load(std::memory_order_relaxed);
    const uint64_t frames = soundtrack_copy(stream, static_cast<size_t>(length), position);

    const uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    frames_handed.store(position + frames, std::memory_order_relaxed);
    handed_at_ns.store(steady_now_ns(), std::memory_order_relaxed);
    sequence.store(s + 2, std::memory_order_release);
}

struct Handed {
    uint64_t frames;
    int64_t at_ns;
};

Handed read_handed() {
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        const Handed h = {frames_handed.load(std::memory_order_relaxed),
                          handed_at_ns.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && sequence.load(std::memory_order_relaxed) == before) return h;
    }
}

}  // namespace

void soundtrack_start() {
    SDL_AudioSpec want{};
    want.freq = SOUNDTRACK_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = SOUNDTRACK_CHANNELS;
    want.samples = 1024;
    want.callback = fill;
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // No format change allowed: SDL converts to the device's format if it must.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (device == 0) {
        std::fprintf(stderr, "vantorel: no audio device (%s); running silent on the system clock\n",
                     SDL_GetError());
        using_fallback = true;
        fallback_clock_start();
        return;
    }
    device_buffer_frames = want.samples;
    unheard_frames = device_buffer_frames + driver_latency_frames(SDL_GetCurrentAudioDriver(), device_buffer_frames);
    last_read_ns = steady_now_ns();
    SDL_PauseAudioDevice(device, 0);
}

uint64_t soundtrack_frames_played() {
    if (using_fallback) return fallback_clock_frames();
    const Handed handed = read_handed();
    const int64_t now = steady_now_ns();
    const int64_t since = handed.at_ns != 0 ? now - handed.at_ns : 0;
    const uint64_t estimate =
        frames_heard_estimate(handed.frames, unheard_frames, device_buffer_frames, since);
    const uint64_t most = frames_heard_estimate(handed.frames, unheard_frames, device_buffer_frames, INT64_MAX);
    last_reported = frames_played_smooth(last_reported, now - last_read_ns, estimate, most);
    last_read_ns = now;
    return last_reported;
}

const char* soundtrack_driver() {
    if (using_fallback) return "none";
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "none";
}
