#include "tools/export/clip_frames.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double FRAME_TOLERANCE = 1e-3;

}  // namespace

std::optional<long> frames_count(double from, double to, double fps) {
    const double steps = std::floor((to - from) * fps + FRAME_TOLERANCE);
    if (!(steps >= 0) || !(steps < static_cast<double>(FRAMES_MAX))) return std::nullopt;
    return static_cast<long>(steps) + 1;
}

std::optional<long> clip_frame_count(double from, double to, double fps) {
    // Frame 0 lies at `from`, before `to`, however close the two are.
    const double steps = std::max(std::ceil((to - from) * fps - FRAME_TOLERANCE), 1.0);
    if (!(to > from) || !(steps <= static_cast<double>(FRAMES_MAX))) return std::nullopt;
    return static_cast<long>(steps);
}

FrameSpan part_span(long frames, long k, long n) {
    // frames and n are at most FRAMES_MAX: their product fits a long.
    const auto start = [&](long i) { return frames * i / n; };
    return {start(k - 1), start(k) - start(k - 1)};
}

float frames_time(double from, double fps, long k) {
    return static_cast<float>(from + static_cast<double>(k) / fps);
}
