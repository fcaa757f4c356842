// The scene drawn at a scale of the frame: the scene and its glow drawn into the lower-left
// part of their targets (which keep the frame's size), the composite scaling them up to the
// whole frame, the text drawn at the frame's own size.
#pragma once

#include <cstddef>

// The scales the scene is drawn at, largest first, each about 0.86 of the one above: a rung
// has at least 72% of the pixels of the rung above, so frames at 70% of their target time
// one rung down are predicted to fit the target one rung up.
inline constexpr float SCALE_LADDER[] = {1.f, .86f, .74f, .64f, .55f, .47f, .4f, .34f, .29f, .25f};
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
