/*
 * Scores two byte pictures against each other, by overall error in psnr and by counting close
 * pixels in pixels_within.
 */
#include "tools/export/picture_compare.h"

#include <cmath>
#include <cstdlib>

double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double squared = 0;
    for (size_t i = 0; i < a.size(); ++i) squared += (a[i] - b[i]) * (a[i] - b[i]);
    if (squared == 0) return INFINITY;
    // This is 255 squared over the mean squared difference: if every value is off by 1, the result
    // is about 48.13 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squared);
}

size_t pixels_within(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int limit) {
    size_t within = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        bool near = true;
        for (size_t c = 0; c < 3; ++c) near = near && std::abs(a[i + c] - b[i + c]) <= limit;
        within += near;
    }
    return within;
}
