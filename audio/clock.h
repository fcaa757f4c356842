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

// A voice that learns its progress a device buffer at a time: the frames handed to the
// device, less the buffer still ahead of what is heard, plus the frames that the elapsed
// time since that hand-over is worth; never more than was handed and never below floor
// (the count reported before).
uint64_t frames_played_estimate(uint64_t handed, uint64_t buffer, int64_t since_ns, uint64_t floor);
