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
    return scaled + DEMO_TIME_OFFSET;
}

float demo_time() { return demo_time_from_frames(soundtrack_frames_played()); }

uint64_t frames_in_ns(int64_t ns) {
    if (ns <= 0) return 0;
    const uint64_t n = static_cast<uint64_t>(ns);
    // Whole seconds and the rest apart, so the product stays within 64 bits.
    return n / 1000000000u * SOUNDTRACK_RATE + n % 1000000000u * SOUNDTRACK_RATE / 1000000000u;
}

namespace {
// How long the smooth clock takes to close the gap to the estimate.
constexpr int64_t SMOOTHING_NS = 100000000;
}  // namespace

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t frames_heard_estimate(uint64_t reported, uint64_t behind, uint64_t step, int64_t since_ns) {
    const uint64_t heard = reported > behind ? reported - behind : 0;
    // The most that can have been heard before the next report: one step on, in 64 bits.
    const uint64_t ahead = std::min(step - std::min(step, behind - std::min(behind, reported)), UINT64_MAX - heard);
    return heard + std::min(frames_in_ns(since_ns), ahead);
}

uint64_t frames_played_smooth(uint64_t previous, int64_t elapsed_ns, uint64_t estimate, uint64_t most) {
    if (elapsed_ns <= 0) return previous;
    // On at the soundtrack's rate, then a share of the way to the estimate: the whole way
    // once SMOOTHING_NS have passed, so a steady difference of pace costs a steady lag.
    const double on_pace = static_cast<double>(previous) + static_cast<double>(frames_in_ns(elapsed_ns));
    const double share = std::min(1.0, static_cast<double>(elapsed_ns) / static_cast<double>(SMOOTHING_NS));
    const double aimed = on_pace + (static_cast<double>(estimate) - on_pace) * share;
    if (aimed >= static_cast<double>(most)) return std::max(previous, most);
    return std::max(previous, static_cast<uint64_t>(std::max(aimed, 0.0)));
}
