// Time you can hold: the sound position in sample frames, moved by the show's 140 BPM grid
// (a beat is 60/140 s, exactly 18,900 frames at 44,100 a second), held in a loop, and
// named as demo time, bar and beat. Pure functions of their arguments.
#pragma once

#include <cstdint>

#include "assets/soundtrack_grid.h"
#include "audio/clock.h"

// The grid counts from demo time 0, which lies DEMO_TIME_OFFSET_FRAMES (audio/clock.h)
// before the sound's first frame.

// A sound position kept within the soundtrack: 0 to its frame count.
int64_t clamp_position(int64_t frames);

// The sound position whose demo time is t (the nearest frame), within the soundtrack.
int64_t position_for_demo_time(double t);

// The position moved by steps of step frames (negative: back), within the soundtrack.
int64_t jog(int64_t position, int64_t step, int steps);

// Bars and beats counted from 1 at demo time 0: position's bar, and its beat in that bar.
struct BarBeat {
    int64_t bar;
    int beat;
};
BarBeat bar_beat(int64_t position);

// A loop from in (included) to out (excluded), used when on and in < out.
struct Loop {
    bool on = false;
    int64_t in = 0, out = 0;
};

// The loop over the section that holds position (its end within the soundtrack).
Loop section_loop(int64_t position);

// Where the sound goes on from: in when a loop holds and position has reached its out
// point, otherwise position itself.
int64_t loop_wrap(const Loop& loop, int64_t position);
