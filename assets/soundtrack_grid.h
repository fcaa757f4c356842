// The soundtrack's grid: 44,100 sample frames a second at 140 beats a minute, so a beat is
// exactly 18,900 frames; four beats a bar, thirty-two a section.
#pragma once

constexpr int SAMPLE_RATE = 44100;
constexpr int FRAMES_PER_BEAT = 18900;
constexpr int BEATS_PER_BAR = 4;
constexpr int BEATS_PER_SECTION = 32;
constexpr int FRAMES_PER_BAR = FRAMES_PER_BEAT * BEATS_PER_BAR;
constexpr int FRAMES_PER_SECTION = FRAMES_PER_BEAT * BEATS_PER_SECTION;
