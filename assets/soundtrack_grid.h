// The soundtrack's grid, shared by the composer that writes the sound and everything that
// plays it or counts along it: 44,100 sample frames a second, 140 beats a minute. A beat
// is exactly 18,900 frames, so every beat, bar and section starts on a whole frame.
#pragma once

#include <cstdint>

constexpr int SAMPLE_RATE = 44100;
constexpr int FRAMES_PER_BEAT = 18900;  // 60 / 140 s
constexpr int BEATS_PER_BAR = 4;
constexpr int BEATS_PER_SECTION = 32;
constexpr int FRAMES_PER_BAR = FRAMES_PER_BEAT * BEATS_PER_BAR;
constexpr int FRAMES_PER_SECTION = FRAMES_PER_BEAT * BEATS_PER_SECTION;

// The whole soundtrack, in sample frames.
constexpr int64_t SOUNDTRACK_LENGTH = 8663314;

static_assert(FRAMES_PER_BEAT * 140 == SAMPLE_RATE * 60, "a beat is 60/140 s");
