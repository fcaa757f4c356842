// How far apart two pictures of 8-bit values are.
#pragma once

#include <cstddef>
#include <vector>

// Peak signal-to-noise ratio in dB: infinite for equal pictures, 0 for pictures of
// different sizes or none.
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// The RGB pixels (three values each) of two pictures of the same size whose channels all
// lie within limit of each other.
size_t pixels_within(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int limit);
