// The pace keeper: from the measured times of the frames drawn, the light and the scale the
// next frames draw with, so that a frame fits the time the display gives it.
//
// Its steps, best first: the exact light at the frame's size; the map light at the frame's
// size; the map light at each smaller scale of SCALE_LADDER. It aims at a target time (90%
// of the display's frame interval, or a budget) and:
// - steps down after three frames in a row over the target, straight to the step that the
//   last three frames' times predict (cost taken as proportional to the drawn pixels, the
//   map light as MAP_LIGHT_COST of the exact one, or the step's own time where it was
//   measured lately);
// - steps up one step only after a second of frames under 70% of the target, and only when
//   the step above is predicted to fit;
// - changes at most once each half second;
// - re-aims at a cut (a new shot): from the shot's first three frames it goes straight to
//   the best step predicted to fit, up or down, and forgets what it measured before.
// Frame times measured as intervals between frames (no GPU timers) cannot show what is left
// of a frame locked to the display: a frame counts as over only when it misses the display
// interval, and a step that keeps its frames in time is tried one step up after a while,
// then after twice the while each time that the try fails.
#pragma once

#include <cstddef>

#include "direction/frame_scale.h"
#include "direction/timeline.h"

constexpr int PACE_STEPS = 1 + static_cast<int>(SCALE_RUNGS);

// What a step draws with.
struct PaceStep {
    Light light;
    float scale;
};
PaceStep pace_step(int step);

// The predicted cost of the map light's frames against the exact light's at one size: on
// the renderers measured the map light's frames took 16-32% of the exact ones; a higher
// figure keeps the first step down from falling short.
constexpr double MAP_LIGHT_COST = .5;

// The predicted cost of a step, the exact light at full size being 1.
double pace_step_cost(int step);

enum class FrameTimeSource { gpu, interval };

// One frame's measured time, with what it was drawn with and where in the show.
struct PaceSample {
    int step;         // the step the frame was drawn with
    int shot;         // which shot of the show it showed (cut_count of its demo time)
    double ms;        // its time
    double seconds;   // when it was measured, in seconds on any steady clock
};

constexpr int PACE_RECENT = 3;

struct FramePace {
    double interval_ms = 0.;  // the display's frame interval, or the budget
    FrameTimeSource source = FrameTimeSource::gpu;
    int step = 0;
    // The frames of this step and shot: the last three times, how many frames in a row were
    // over, and since when the frames have all been under 70% (negative: they have not).
    double recent[PACE_RECENT] = {};
    int recent_count = 0;
    int over_in_row = 0;
    double under_since = -1.;
    double last_change = -1e9;
    int shot = -1;
    bool reaiming = false;
    // The last time measured at each step in this shot, and when (negative: none).
    double step_ms[PACE_STEPS] = {};
    double step_seen[PACE_STEPS] = {};
    // Interval times: since when this step's frames have kept time, the wait before trying
    // the step above, and the step a try started from (negative: no try under way).
    double in_time_since = -1.;
    double try_wait = 0.;
    int tried_from = -1;
};

// A pace keeper at the best step, for a display interval (or budget) in milliseconds.
FramePace pace_start(double interval_ms, FrameTimeSource source);

// The target: 90% of the interval.
double pace_target_ms(const FramePace& pace);

// Takes in one frame's time and returns the step the next frames draw with (pace.step).
// A frame drawn with another step than the current one (measured late, from before a
// change) is not counted.
int pace_frame(FramePace* pace, const PaceSample& sample);
