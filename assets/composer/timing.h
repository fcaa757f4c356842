// The soundtrack's time grid: 140 beats per minute from the first sample frame, at
// 44,100 frames per second. A beat is exactly 18,900 frames, so every sixteenth note,
// bar and section starts on a whole frame.
#pragma once

#include <cstdint>

constexpr int SAMPLE_RATE = 44100;
constexpr float INV_SAMPLE_RATE = 1.0f / 44100.0f;
constexpr int64_t SOUNDTRACK_LENGTH = 8663314;  // frames

constexpr int FRAMES_PER_BEAT = 18900;
constexpr int STEPS_PER_BEAT = 4;
constexpr int FRAMES_PER_STEP = FRAMES_PER_BEAT / STEPS_PER_BEAT;  // a sixteenth note
constexpr int STEPS_PER_BAR = 16;
constexpr int FRAMES_PER_BAR = FRAMES_PER_STEP * STEPS_PER_BAR;
constexpr int BARS_PER_SECTION = 8;
constexpr int FRAMES_PER_SECTION = FRAMES_PER_BAR * BARS_PER_SECTION;

// The show reads its clock 0.42 s ahead of the sound (demo time = position + 0.42 s), so
// its sections, cuts and lamp pulses fall almost a beat (one beat less 8.6 ms) earlier
// in the file than whole multiples of 32 beats. The score's bars follow the show: bar 0
// starts one beat before the first frame, which is the second beat of that bar. The
// beats themselves stay on the file's grid, one every 18,900 frames from frame 0.
constexpr int64_t FIRST_BAR_FRAME = -FRAMES_PER_BEAT;

constexpr int64_t bar_frame(int bar) { return FIRST_BAR_FRAME + int64_t{bar} * FRAMES_PER_BAR; }
