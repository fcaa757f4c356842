// The fallback clock: the soundtrack's rate on the monotonic clock, for when no voice plays
// or a voice's device has failed.
#include <algorithm>
#include <chrono>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {
std::chrono::steady_clock::time_point fallback_start;
uint64_t fallback_base = 0;
}  // namespace

void fallback_clock_start_from(uint64_t frames) {
    fallback_base = frames;
    fallback_start = std::chrono::steady_clock::now();
}

uint64_t fallback_clock_frames() {
    const auto elapsed = std::chrono::steady_clock::now() - fallback_start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return std::max(fallback_base, std::min(fallback_base + frames_in_ns(ns), SOUNDTRACK_FRAMES));
}
