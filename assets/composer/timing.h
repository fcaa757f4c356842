// The composer's view of the soundtrack's grid (assets/soundtrack_grid.h): sixteenth
// notes, and bars counted the way the score counts them.
#pragma once

#include <cstdint>

#include "assets/soundtrack_grid.h"

constexpr float INV_SAMPLE_RATE = 1.0f / static_cast<float>(SAMPLE_RATE);

constexpr int STEPS_PER_BEAT = 4;
constexpr int FRAMES_PER_STEP = FRAMES_PER_BEAT / STEPS_PER_BEAT;  // a sixteenth note
constexpr int STEPS_PER_BAR = STEPS_PER_BEAT * BEATS_PER_BAR;
constexpr int BARS_PER_SECTION = BEATS_PER_SECTION / BEATS_PER_BAR;
static_assert(FRAMES_PER_STEP * STEPS_PER_BEAT == FRAMES_PER_BEAT, "a sixteenth note is a whole number of frames");

// The show reads its clock 0.42 s ahead of the sound (demo time = position + 0.42 s), so
// its sections, cuts and lamp pulses fall almost a beat (one beat less 8.6 ms) earlier
// in the file than whole multiples of 32 beats. The score's bars follow the show: bar 0
// starts one beat before the first frame, which is the second beat of that bar. The
// beats themselves stay on the file's grid, one every 18,900 frames from frame 0.
constexpr int64_t FIRST_BAR_FRAME = -FRAMES_PER_BEAT;

constexpr int64_t bar_frame(int bar) { return FIRST_BAR_FRAME + int64_t{bar} * FRAMES_PER_BAR; }
