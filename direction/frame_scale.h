// The scene drawn at a scale of the frame: the scene and its glow drawn into the lower-left
// part of their targets (which keep the frame's size), the composite scaling them up to the
// whole frame, the text drawn at the frame's own size.
#pragma once

#include <cstddef>

// The scales the scene is drawn at, largest first. Each holds a little over two thirds of
// the pixels of the one above it or more, so one rung up from a scale that runs at 70% of
// its budget lands under the budget.
inline constexpr float SCALE_LADDER[] = {1.f, .9f, .8f, .7f, .6f, .5f, .42f, .35f, .3f, .25f};
constexpr size_t SCALE_RUNGS = sizeof SCALE_LADDER / sizeof SCALE_LADDER[0];
constexpr float SCALE_MIN = .25f;

// The sizes a frame of width x height draws its scene and glow at, at scale s.
struct DrawnSizes {
    int width, height;            // the scene
    int glow_width, glow_height;  // the glow, a quarter of the scene's on each side
};

// At s = 1 the frame's own sizes (the glow truncated to a quarter). Below 1 each side is
// the frame's times s, rounded down to a multiple of 4 (so the glow is exactly a quarter
// and the blur's tap grid applies), at least 4 and at most the frame's side.
DrawnSizes drawn_sizes(int width, int height, float s);
