/*
 * Works out the size each frame's scene and glow are drawn at, rounding width and height
 * separately.
 */
#include "direction/frame_scale.h"

#include <algorithm>
#include <cmath>

namespace {

int scaled_side(int side, float s) {
    // 1920 at .86 gives 1651.2, rounded down to 1648.
    const int scaled = static_cast<int>(std::floor(static_cast<double>(side) * s / 4.)) * 4;
    return std::min(side, std::max(4, scaled));
}

}  // namespace

DrawnSizes drawn_sizes(int width, int height, float s) {
    // Written negated so that a NaN scale also gets the full size.
    if (!(s < 1.f)) return {width, height, width / 4, height / 4};
    const int w = scaled_side(width, s);
    const int h = scaled_side(height, s);
    return {w, h, w / 4, h / 4};
}
