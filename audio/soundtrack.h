// The embedded soundtrack: raw PCM, 16-bit signed little-endian stereo at 44,100 Hz.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/soundtrack_grid.h"

constexpr uint32_t SOUNDTRACK_RATE = SAMPLE_RATE;
constexpr uint32_t SOUNDTRACK_CHANNELS = 2;
constexpr uint32_t SOUNDTRACK_FRAME_BYTES = 4;
constexpr uint64_t SOUNDTRACK_FRAMES = SOUNDTRACK_LENGTH;
constexpr size_t SOUNDTRACK_BYTES = SOUNDTRACK_FRAMES * SOUNDTRACK_FRAME_BYTES;

extern "C" const unsigned char soundtrack_pcm[];
extern "C" const unsigned char soundtrack_pcm_end[];

inline size_t soundtrack_size() { return static_cast<size_t>(soundtrack_pcm_end - soundtrack_pcm); }

// Fills a device buffer of length bytes with the soundtrack from frame position on, and
// silence past its end; returns the frames taken from the soundtrack.
inline uint64_t soundtrack_copy(unsigned char* out, size_t length, uint64_t position) {
    const uint64_t wanted = length / SOUNDTRACK_FRAME_BYTES;
    const uint64_t frames = std::min(wanted, SOUNDTRACK_FRAMES - position);
    const size_t bytes = static_cast<size_t>(frames * SOUNDTRACK_FRAME_BYTES);
    std::memcpy(out, soundtrack_pcm + position * SOUNDTRACK_FRAME_BYTES, bytes);
    std::memset(out + bytes, 0, length - bytes);
    return frames;
}
