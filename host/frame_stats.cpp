/*
 * Collects figures for a run of frames and formats them as one line. frame_stats_add updates the
 * public record and a private histogram of frame times, from which the median is found by counting
 * up the bins. frame_stats_reset clears both together.
 */
#include "host/frame_stats.h"

#include <algorithm>
#include <cstdio>

FrameStats frame_stats;

namespace {

// Frame times in steps of 0.05 ms up to 5 s; longer ones in the last bin.
constexpr double BIN_MS = .05;
constexpr int BINS = 100000;
uint32_t bins[BINS];
uint64_t timed = 0;

}  // namespace

void frame_stats_reset() {
    frame_stats = FrameStats{};
    std::fill(std::begin(bins), std::end(bins), 0u);
    timed = 0;
}

void frame_stats_add(const FramePlan& plan, double ms) {
    if (frame_stats.frames == 0) {
        // The default maximum of 1 would otherwise outlast a run drawn only at smaller scales.
        frame_stats.scale_min = frame_stats.scale_max = plan.scale;
    } else {
        frame_stats.scale_min = std::min(frame_stats.scale_min, plan.scale);
        frame_stats.scale_max = std::max(frame_stats.scale_max, plan.scale);
    }
    frame_stats.frames += 1;
    if (plan.light == Light::map) frame_stats.map_light = true;
    // An untimed frame is in frames but not in timed, which the median goes by.
    if (ms < 0.) return;
    const int bin = std::min(BINS - 1, static_cast<int>(ms / BIN_MS));
    bins[bin] += 1;
    timed += 1;
}

double frame_stats_median_ms() {
    if (timed == 0) return 0.;
    // The lower median for an even count; each bin stands for its middle.
    const uint64_t rank = (timed - 1) / 2;
    // With 4 times, rank is 1 and the walk ends in the bin of the second smallest; 16.42 ms falls
    // in bin 328, reported as 16.425.
    uint64_t seen = 0;
    for (int bin = 0; bin < BINS; ++bin) {
        seen += bins[bin];
        if (seen > rank) return (bin + .5) * BIN_MS;
    }
    return (BINS - .5) * BIN_MS;
}

std::string frame_stats_line() {
    char line[160];
    std::snprintf(line, sizeof line, "vantorel: %llu frames, median %.1f ms, scale %.2f-%.2f%s",
                  static_cast<unsigned long long>(frame_stats.frames), frame_stats_median_ms(),
                  static_cast<double>(frame_stats.scale_min), static_cast<double>(frame_stats.scale_max),
                  frame_stats.map_light ? ", map light" : "");
    return line;
}
