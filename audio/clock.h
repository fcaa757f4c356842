// The demo clock: sample frames played -> whole milliseconds -> demo time in seconds.
#pragma once

#include <cstdint>

// The run ends after the first frame whose demo time exceeds this.
constexpr float DEMO_END_TIME = 196.0f;

float demo_time_from_frames(uint64_t frames_played);

// The demo time now, from the playing voice (or the fallback clock).
float demo_time();
