// The live view's scale: one the maker pins, or the pace keeper's (frame_pace.h), fed with
// each drawn frame's GPU time as the show feeds it. The light is the maker's (M), so the
// keeper is held to its map-light steps, which differ in their drawn pixels alone: step 1
// stands for the full size, 1 + k for SCALE_LADDER[k], whichever light draws.
#pragma once

#include <cstdint>
#include <string>

#include "direction/frame_pace.h"

// The scales the pin key goes through after "none" (0), and back to none.
inline constexpr float PINNED_SCALES[] = {1.f, .75f, .5f, .25f};

// The pin after `pinned`: 0 → 1 → .75 → .5 → .25 → 0 (a scale off the list goes to none).
float next_pinned_scale(float pinned);

struct LivePace {
    FramePace pace;
    bool timed = false;    // GPU times are measured; without them only a pinned scale changes s
    float pinned = 0.f;    // the maker's scale, or 0: the pace keeper's
};

// A pace keeper for the interval (or budget) in milliseconds, at the full size.
LivePace live_pace_start(double interval_ms, bool timed);

// The scale the next frame draws at.
float live_scale(const LivePace& live);

// The tag a frame carries with its GPU times: the keeper's step, the moment (a shot of the
// show and the light: either one new is a moment to re-aim), and whether the scale was pinned.
uint32_t live_pace_tag(const LivePace& live, int shot, bool map_light);

// One frame's GPU time, with its tag, taken in at `seconds` (a steady clock). Frames drawn
// at a pinned scale say nothing of the keeper's steps and are left out.
void live_pace_sample(LivePace* live, uint32_t tag, double ms, double seconds);

// A scale as the exporter prints it: two decimals, trailing zeros left off ("0.5", "1").
std::string scale_text(float scale);

// The exporter's option for the scale: "" at the full size, else " --scale S" (" --scale 0.5").
std::string scale_option(float scale);
