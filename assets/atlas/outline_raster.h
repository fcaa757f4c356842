// Glyph outlines gathered in texel space and filled with anti-aliasing by FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <type_traits>
#include <vector>

#include "assets/atlas/plane.h"

// Any number of contours filled together with the nonzero rule, so overlapping glyphs
// (joined script letters) are covered once. Points are 26.6 fixed point with y negated:
// FreeType's y runs up, texel rows run down.
struct Shape {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<std::remove_pointer_t<decltype(FT_Outline::contours)>> contour_ends;
};

// Adds a glyph outline given in font units, placed so that font point (u, v) lands on
// texel position (x + scale * u, y - scale * v).
void add_outline(Shape& shape, const FT_Outline& outline, double scale, double x, double y);

// The band of the given radius around every contour, with round joins; filled together
// with the shape itself it covers everything within the radius of the shape.
Shape stroke_band(FT_Library library, const Shape& shape, double radius);

// Renders the shape's coverage (0 to 1) into the plane, keeping the larger value where
// the plane already holds some.
void fill_shape(FT_Library library, const Shape& shape, Plane& plane);
