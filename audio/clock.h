// The demo clock: sample frames played -> whole milliseconds -> demo time in seconds.
#pragma once

#include <cstdint>

#include "assets/soundtrack_grid.h"

// The demo time runs this far ahead of the sound: demo time = sound position + 0.42 s.
constexpr float DEMO_TIME_OFFSET = 0.42f;
// The same lead in sample frames, to the nearest (18,522).
constexpr int64_t DEMO_TIME_OFFSET_FRAMES =
    static_cast<int64_t>(static_cast<double>(DEMO_TIME_OFFSET) * SAMPLE_RATE + 0.5);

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
// update) past the position it gave; with since_ns INT64_MAX, that most it can be.
uint64_t frames_heard_estimate(uint64_t reported, uint64_t behind, uint64_t step, int64_t since_ns);

// One read of a voice's smooth clock: from the count returned before (`previous`,
// elapsed_ns ago), on at the soundtrack's rate and a share of the way toward `estimate`
// (elapsed_ns over 100 ms, the whole way after that), never past `most` (one update past
// the last report) and never backwards. The audio system's updates come with jitter (an
// early callback puts the estimate ahead by what it was early, a late one behind); the
// picture follows their average pace instead of each jump, with no steady offset when
// the sound keeps the soundtrack's rate.
uint64_t frames_played_smooth(uint64_t previous, int64_t elapsed_ns, uint64_t estimate, uint64_t most);
