// What a run of the show drew: how many frames, their median time, the scales and whether the
// map light was drawn. Kept without allocating (the frame times in a histogram), said in one
// line at the end of every run.
#pragma once

#include <cstdint>
#include <string>

#include "direction/timeline.h"

struct FrameStats {
    uint64_t frames = 0;
    float scale_min = 1.f, scale_max = 1.f;
    bool map_light = false;
};

extern FrameStats frame_stats;

// Starts the record afresh.
void frame_stats_reset();

// One frame drawn with this plan; ms is the time since the frame before (negative for the
// first frame, which has none).
void frame_stats_add(const FramePlan& plan, double ms);

// The median of the frame times taken in, in milliseconds (0 before any).
double frame_stats_median_ms();

// "vantorel: 1234 frames, median 16.4 ms, scale 0.62-1.00", and ", map light" when it was
// drawn.
std::string frame_stats_line();
