// The demo clock: sample frames played -> whole milliseconds -> demo time in seconds.
#pragma once

#include <cstdint>

// The run ends after the first frame whose demo time exceeds this.
constexpr float DEMO_END_TIME = 196.0f;

float demo_time_from_frames(uint64_t frames_played);

// The demo time now, from the playing voice (or the fallback clock).
float demo_time();

// Whole sample frames in a span of nanoseconds at the soundtrack's rate (0 for none).
uint64_t frames_in_ns(int64_t ns);

// The steady clock in nanoseconds, the time base of the estimate below on every thread.
int64_t steady_now_ns();

// A voice whose audio system reports its progress now and then (a device buffer handed
// over, a mixing pass done): the frames heard since_ns after a report of `reported` frames,
// of which the last `behind` were not yet heard then (still queued for the device). The
// count goes on at the soundtrack's rate from that report, never more than `step` (one
// update) past the position it gave, and never below floor (the count returned before).
uint64_t frames_played_estimate(uint64_t reported, uint64_t behind, uint64_t step, int64_t since_ns,
                                uint64_t floor);
