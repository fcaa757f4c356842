#include <algorithm>
#include <chrono>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {
std::chrono::steady_clock::time_point fallback_start;
}

void fallback_clock_start() { fallback_start = std::chrono::steady_clock::now(); }

uint64_t fallback_clock_frames() {
    const auto elapsed = std::chrono::steady_clock::now() - fallback_start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return std::min(frames_in_ns(ns), SOUNDTRACK_FRAMES);
}
