// The soundtrack voice over SDL2: a callback copies the embedded PCM to the device and
// records how many frames it has handed over, and when. The frames heard are the frames
// handed less what is not yet heard at that moment: the buffer just filled and, on
// PulseAudio, the server's own latency; between two callbacks the count goes on at the
// soundtrack's rate from the last one, so successive video frames see the time move
// smoothly instead of in whole device buffers, and the callbacks' jitter is smoothed
// out (the voice tail).
#include "audio/voice_sdl.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <string>

#include "audio/alsa_quiet.h"
#include "audio/clock.h"
#include "audio/soundtrack.h"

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

// Opens the default device for the soundtrack's format, paused, to hand over from frame 0.
// False without one (SDL_GetError says why).
bool open_device() {
    SDL_AudioSpec want{};
    want.freq = SOUNDTRACK_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = SOUNDTRACK_CHANNELS;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = fill;
    quiet_alsa_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No format change allowed: SDL converts to the device's format if it must.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) return false;
    unheard_frames = DEVICE_BUFFER_FRAMES + driver_latency_frames(SDL_GetCurrentAudioDriver(), DEVICE_BUFFER_FRAMES);
    return true;
}

// The device plays on, or stops handing over (the frames heard then stop within a buffer).
void pause_device(bool paused) { SDL_PauseAudioDevice(device, paused ? 1 : 0); }

// The next buffer starts at this frame; nothing is counted as handed since.
void seek_device(uint64_t frame) {
    SDL_LockAudioDevice(device);
    publish(frame, 0);
    SDL_UnlockAudioDevice(device);
}

std::string failure;  // the reason for the line, kept past SDL's next error

VoiceOpened open_voice() {
    if (!open_device()) {
        failure = std::string("no audio device (") + SDL_GetError() + ")";
        return {failure.c_str(), 0};
    }
    seek_device(0);
    const int64_t from_ns = steady_now_ns();
    pause_device(false);
    return {nullptr, from_ns};
}

// The frames handed over, of which the device and its driver still hold `unheard_frames`,
// and the time since the callback that handed them.
VoiceReport read_voice() {
    const Handed handed = read_handed();
    const int64_t now = steady_now_ns();
    VoiceReport report;
    report.reported = handed.frames;
    report.behind = unheard_frames;
    report.step = DEVICE_BUFFER_FRAMES;
    report.since_ns = handed.at_ns != 0 ? now - handed.at_ns : 0;
    report.read_ns = now;
    return report;
}

const char* driver_name() {
    const char* name = device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "none";
}

void close_device() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
}

const VoiceBackend backend = {open_voice, read_voice, pause_device, seek_device, driver_name, close_device,
                              nullptr, "running silent on the system clock", UINT64_MAX};

}  // namespace

const VoiceBackend& sdl_voice() { return backend; }

const VoiceBackend& platform_voice() { return backend; }
