// The soundtrack voice over SDL2: a callback copies the embedded PCM to the device and
// counts the frames it has handed over; the main thread reads that count, less the one
// buffer the device is still playing ahead of, as the frames played.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {

std::atomic<uint64_t> frames_handed{0};
uint64_t device_buffer_frames = 0;
bool using_fallback = false;

void SDLCALL fill(void*, Uint8* stream, int length) {
    const uint64_t position = frames_handed.load(std::memory_order_relaxed);
    const uint64_t wanted = static_cast<uint64_t>(length) / SOUNDTRACK_FRAME_BYTES;
    const uint64_t frames = std::min(wanted, SOUNDTRACK_FRAMES - position);
    const size_t bytes = static_cast<size_t>(frames * SOUNDTRACK_FRAME_BYTES);
    std::memcpy(stream, soundtrack_pcm + position * SOUNDTRACK_FRAME_BYTES, bytes);
    std::memset(stream + bytes, 0, static_cast<size_t>(length) - bytes);
    frames_handed.store(position + frames, std::memory_order_release);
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
    SDL_PauseAudioDevice(device, 0);
}

uint64_t soundtrack_frames_played() {
    if (using_fallback) return fallback_clock_frames();
    const uint64_t handed = frames_handed.load(std::memory_order_acquire);
    return handed > device_buffer_frames ? handed - device_buffer_frames : 0;
}
