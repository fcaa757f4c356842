// A grid of floats the size of an atlas, rows top down, and the operations the drawing
// styles are built from.
#pragma once

#include <cstddef>
#include <vector>

struct Plane {
    int width = 0, height = 0;
    std::vector<float> value;

    Plane(int w, int h) : width(w), height(h), value(static_cast<std::size_t>(w) * h, 0.f) {}
    float& at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
    float at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

// The plane moved by (dx, dy) texels, right and down; what comes in from outside is 0.
Plane shifted(const Plane& plane, int dx, int dy);

// Euclidean distance from every texel centre to the nearest texel whose value is at
// least threshold (0 on such texels); a large number when there is none.
Plane distance_to(const Plane& plane, float threshold);

// Gaussian blur with deviation sigma, cut off at three deviations.
Plane blurred(const Plane& plane, float sigma);
