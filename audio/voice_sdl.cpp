// The soundtrack voice over SDL2: a callback copies the embedded PCM to the device and
// records how many frames it has handed over, and when. The frames heard are the frames
// handed less what is not yet heard at that moment: the buffer just filled and, on
// PulseAudio, the server's own latency; between two callbacks the count goes on at the
// soundtrack's rate from the last one, so successive video frames see the time move
// smoothly instead of in whole device buffers, and the callbacks' jitter is smoothed
// out (frames_played_smooth).
#include "audio/voice_sdl.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {

constexpr uint64_t DEVICE_BUFFER_FRAMES = 1024;

SDL_AudioDeviceID device = 0;

// The last callback's position and time, published under a sequence count (odd while
// written) so the main thread never pairs a count with another call's time. Written by
// the callback, and by a seek with the device locked (the callback runs locked too).
std::atomic<uint32_t> sequence{0};
std::atomic<uint64_t> frames_handed{0};
std::atomic<int64_t> handed_at_ns{0};  // 0: nothing handed since the last seek

uint64_t unheard_frames = 0;  // handed over but not yet heard, at a callback
uint64_t last_reported = 0;   // main thread only: the count returned last, and when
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

void publish(uint64_t frames, int64_t at_ns) {
    const uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    frames_handed.store(frames, std::memory_order_relaxed);
    handed_at_ns.store(at_ns, std::memory_order_relaxed);
    sequence.store(s + 2, std::memory_order_release);
}

void SDLCALL fill(void*, Uint8* stream, int length) {
    const uint64_t position = frames_handed.load(std::memory_order_relaxed);
    const uint64_t frames = soundtrack_copy(stream, static_cast<size_t>(length), position);
    publish(position + frames, steady_now_ns());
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

bool sdl_voice_open() {
    SDL_AudioSpec want{};
    want.freq = SOUNDTRACK_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = SOUNDTRACK_CHANNELS;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = fill;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format change allowed: SDL converts to the device's format if it must.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) return false;
    unheard_frames = DEVICE_BUFFER_FRAMES + driver_latency_frames(SDL_GetCurrentAudioDriver(), DEVICE_BUFFER_FRAMES);
    sdl_voice_seek(0);
    return true;
}

void sdl_voice_pause(bool paused) { SDL_PauseAudioDevice(device, paused ? 1 : 0); }

void sdl_voice_seek(uint64_t frame) {
    SDL_LockAudioDevice(device);
    publish(frame, 0);
    SDL_UnlockAudioDevice(device);
    last_reported = frame;
    last_read_ns = steady_now_ns();
}

uint64_t sdl_voice_frames_heard() {
    const Handed handed = read_handed();
    const int64_t now = steady_now_ns();
    const int64_t since = handed.at_ns != 0 ? now - handed.at_ns : 0;
    const uint64_t estimate = frames_heard_estimate(handed.frames, unheard_frames, DEVICE_BUFFER_FRAMES, since);
    const uint64_t most = frames_heard_estimate(handed.frames, unheard_frames, DEVICE_BUFFER_FRAMES, INT64_MAX);
    last_reported = frames_played_smooth(last_reported, now - last_read_ns, estimate, most);
    last_read_ns = now;
    return last_reported;
}

const char* sdl_voice_driver() {
    const char* name = device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "none";
}

void sdl_voice_close() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
}

// The show's voice: the device from frame 0, or the fallback clock without one.

namespace {
bool using_fallback = false;
}

void soundtrack_start() {
    if (!sdl_voice_open()) {
        std::fprintf(stderr, "vantorel: no audio device (%s); running silent on the system clock\n",
                     SDL_GetError());
        using_fallback = true;
        fallback_clock_start();
        return;
    }
    sdl_voice_pause(false);
}

uint64_t soundtrack_frames_played() {
    return using_fallback ? fallback_clock_frames() : sdl_voice_frames_heard();
}

const char* soundtrack_driver() { return using_fallback ? "none" : sdl_voice_driver(); }
