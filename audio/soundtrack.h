// The embedded soundtrack: raw PCM, 16-bit signed little-endian stereo at 44,100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t SOUNDTRACK_RATE = 44100;
constexpr uint32_t SOUNDTRACK_CHANNELS = 2;
constexpr uint32_t SOUNDTRACK_FRAME_BYTES = 4;
constexpr size_t SOUNDTRACK_BYTES = 34653256;
constexpr uint64_t SOUNDTRACK_FRAMES = SOUNDTRACK_BYTES / SOUNDTRACK_FRAME_BYTES;

extern "C" const unsigned char soundtrack_pcm[];
extern "C" const unsigned char soundtrack_pcm_end[];

inline size_t soundtrack_size() { return static_cast<size_t>(soundtrack_pcm_end - soundtrack_pcm); }
