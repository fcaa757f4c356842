#include "audio/clock.h"

#include <algorithm>
#include <chrono>

#include "audio/soundtrack.h"
#include "audio/voice.h"

float demo_time_from_frames(uint64_t frames_played) {
    const uint64_t milliseconds = frames_played * 1000 / SOUNDTRACK_RATE;
    const float seconds = static_cast<float>(static_cast<double>(milliseconds));
    // Both steps in single precision, with single-precision constants.
    const float scaled = seconds * 0.001f;
    return scaled + 0.42f;
}

float demo_time() { return demo_time_from_frames(soundtrack_frames_played()); }

uint64_t frames_in_ns(int64_t ns) {
    if (ns <= 0) return 0;
    const uint64_t n = static_cast<uint64_t>(ns);
    // Whole seconds and the rest apart, so the product stays within 64 bits.
    return n / 1000000000u * SOUNDTRACK_RATE + n % 1000000000u * SOUNDTRACK_RATE / 1000000000u;
}

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t frames_played_estimate(uint64_t reported, uint64_t behind, uint64_t step, int64_t since_ns) {
    const uint64_t heard = reported > behind ? reported - behind : 0;
    // The most that can have been heard before the next report: one step on, in 64 bits.
    const uint64_t ahead = std::min(step - std::min(step, behind - std::min(behind, reported)), UINT64_MAX - heard);
    return heard + std::min(frames_in_ns(since_ns), ahead);
}

uint64_t frames_played_smooth(uint64_t previous, int64_t elapsed_ns, uint64_t estimate, uint64_t most) {
    const uint64_t nominal = frames_in_ns(elapsed_ns);
    const auto on = [previous](uint64_t frames) {
        return frames > UINT64_MAX - previous ? UINT64_MAX : previous + frames;
    };
    const uint64_t slowest = on(nominal - nominal / 10);
    const uint64_t fastest = on(nominal + std::min(nominal / 10, UINT64_MAX - nominal));
    const uint64_t smooth = std::clamp(estimate, slowest, fastest);
    return std::max(previous, std::min(smooth, most));
}
