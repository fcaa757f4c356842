#include <algorithm>
#include <chrono>

#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {
std::chrono::steady_clock::time_point fallback_start;
}

void fallback_clock_start() { fallback_start = std::chrono::steady_clock::now(); }

uint64_t fallback_clock_frames() {
    const auto elapsed = std::chrono::steady_clock::now() - fallback_start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // 44,100 frames a second; nanoseconds split so the product stays within 64 bits.
    const uint64_t whole = static_cast<uint64_t>(ns) / 1000000000u;
    const uint64_t part = static_cast<uint64_t>(ns) % 1000000000u;
    const uint64_t frames = whole * SOUNDTRACK_RATE + part * SOUNDTRACK_RATE / 1000000000u;
    return std::min(frames, SOUNDTRACK_FRAMES);
}
