// Pictures of 8-bit RGB pixels (three values each, rows one after another) resized and cut.
#pragma once

#include <vector>

// The picture of w x h scaled to to_w x to_h with the bilinear filter as GL applies it to a
// texture clamped to its edge: each pixel centre maps to (x + .5) * w / to_w - .5 in the
// source (likewise y), weighs the four texels around that point, and rounds to nearest.
std::vector<unsigned char> bilinear_scaled(const std::vector<unsigned char>& rgb, int w, int h, int to_w, int to_h);

// The part of a picture w pixels wide from (x, y), cw x ch pixels, each pixel repeated into
// a square of factor x factor.
std::vector<unsigned char> crop_enlarged(const std::vector<unsigned char>& rgb, int w, int x, int y, int cw, int ch,
                                         int factor);

// Pictures of one height side by side, gap pixels of grey between them; width is set to the
// whole row's.
std::vector<unsigned char> side_by_side(const std::vector<std::vector<unsigned char>>& pictures, int picture_width,
                                        int height, int gap, int* width);
