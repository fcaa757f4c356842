/*
 * Resamples, magnifies and joins pictures held as packed RGB rows without padding. Each function
 * fills a new buffer and keeps no state, and none checks that an input holds as many bytes as its
 * sizes imply, so the caller must pass matching ones.
 */
#include "tools/export/picture_scale.h"

#include <algorithm>
#include <cmath>

std::vector<unsigned char> bilinear_scaled(const std::vector<unsigned char>& rgb, int w, int h, int to_w, int to_h) {
    std::vector<unsigned char> out(static_cast<size_t>(to_w) * static_cast<size_t>(to_h) * 3);
    // Clamping repeats the edge pixels outward, so the filter may ask for a column or row one step
    // outside the picture.
    const auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<double>(rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 +
                                       static_cast<size_t>(c)]);
    };
    for (int j = 0; j < to_h; ++j) {
        const double py = (j + .5) * h / to_h - .5;
        const int y0 = static_cast<int>(std::floor(py));
        const double fy = py - y0;
        for (int i = 0; i < to_w; ++i) {
            const double px = (i + .5) * w / to_w - .5;
            // floor, not a plain cast, because positions near the left edge are negative. Scaling
            // 4 pixels to 8, i = 0 gives px = -0.25, so x0 = -1 and fx = 0.75; both columns clamp
            // to 0 and the edge colour comes out unchanged. A cast would give x0 = 0 and a
            // negative weight.
            const int x0 = static_cast<int>(std::floor(px));
            const double fx = px - x0;
            for (int c = 0; c < 3; ++c) {
                const double top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
                const double bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
                const double value = top * (1 - fy) + bottom * fy;
                out[(static_cast<size_t>(j) * static_cast<size_t>(to_w) + static_cast<size_t>(i)) * 3 +
                    static_cast<size_t>(c)] = static_cast<unsigned char>(std::lround(std::clamp(value, 0., 255.)));
            }
        }
    }
    return out;
}

std::vector<unsigned char> crop_enlarged(const std::vector<unsigned char>& rgb, int w, int x, int y, int cw, int ch,
                                         int factor) {
    const size_t out_w = static_cast<size_t>(cw) * static_cast<size_t>(factor);
    std::vector<unsigned char> out(out_w * static_cast<size_t>(ch) * static_cast<size_t>(factor) * 3);
    for (size_t j = 0; j < static_cast<size_t>(ch * factor); ++j)
        for (size_t i = 0; i < out_w; ++i) {
            // The integer divisions repeat each source pixel: with factor 3, output columns 0 to 2
            // all read column x. Nothing is clamped here, so the cut must lie inside the picture.
            const size_t from = ((static_cast<size_t>(y) + j / static_cast<size_t>(factor)) * static_cast<size_t>(w) +
                                 static_cast<size_t>(x) + i / static_cast<size_t>(factor)) * 3;
            std::copy_n(rgb.data() + from, 3, out.data() + (j * out_w + i) * 3);
        }
    return out;
}

std::vector<unsigned char> side_by_side(const std::vector<std::vector<unsigned char>>& pictures, int picture_width,
                                        int height, int gap, int* width) {
    const int count = static_cast<int>(pictures.size());
    *width = count * picture_width + std::max(0, count - 1) * gap;
    const size_t row = static_cast<size_t>(*width) * 3, part = static_cast<size_t>(picture_width) * 3;
    // The fill of 128 is what shows in the gaps, as the copies below cover only the pictures.
    // Three pictures 100 wide with a gap of 4 make a row of 308, starting at columns 0, 104 and
    // 208.
    std::vector<unsigned char> out(row * static_cast<size_t>(height), 128);
    for (size_t k = 0; k < pictures.size(); ++k)
        for (size_t y = 0; y < static_cast<size_t>(height); ++y)
            std::copy_n(pictures[k].data() + y * part, part,
                        out.data() + y * row + k * (part + static_cast<size_t>(gap) * 3));
    return out;
}
