/*
 * Provides the image operations behind the halo and the glow: moving a plane, measuring distances
 * and blurring. Distance and blur both work on one axis at a time, which gives the two-dimensional
 * result at far lower cost than visiting every pair of texels. The distance passes exchange
 * squared values in double, and the root is taken once at the end. Each operation returns a new
 * plane and leaves its input alone.
 */
#include "assets/atlas/plane.h"

#include <cmath>
#include <limits>

namespace {

// Stands for "no texel set" in the squared distances; finite so that sums stay exact.
constexpr double far_away = 1e12;

// One row or column of the squared distance transform: the lower envelope of the
// parabolas (q - p)^2 + f[p] (Felzenszwalb and Huttenlocher).
void distance_1d(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v,
                 std::vector<double>& z) {
    const int n = static_cast<int>(f.size());
    const double infinity = std::numeric_limits<double>::infinity();
    // Gives the position where the parabolas rooted at q and p meet. With f = 0 at both 0 and 4 it
    // is 16 / 8 = 2, halfway. q and p must differ.
    auto crossing = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    // v[0..k] holds the roots of the envelope from left to right, and parabola v[i] is the lowest
    // between z[i] and z[i + 1].
    int k = 0;
    v[0] = 0;
    z[0] = -infinity;
    z[1] = infinity;
    for (int q = 1; q < n; ++q) {
        double s = crossing(q, v[k]);
        // A crossing at or left of the last parabola's start means that parabola is nowhere
        // lowest, so it is dropped. z[0] is minus infinity, which stops k from going below 0.
        while (s <= z[k]) {
            --k;
            s = crossing(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = infinity;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

}  // namespace

Plane shifted(const Plane& plane, int dx, int dy) {
    Plane out(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y) {
        // Reads backwards from the target, so each texel is written at most once and uncovered
        // ones keep their 0.
        const int sy = y - dy;
        if (sy < 0 || sy >= plane.height) continue;
        for (int x = 0; x < plane.width; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < plane.width) out.at(x, y) = plane.at(sx, sy);
        }
    }
    return out;
}

Plane distance_to(const Plane& plane, float threshold) {
    const int w = plane.width, h = plane.height;
    Plane distance(w, h);
    std::vector<double> column(static_cast<size_t>(w) * h);  // squared distances down the columns
    const int longest = w > h ? w : h;
    // z needs one entry more than v, as it also stores the right end of the last interval.
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);

    // distance_1d takes its length from f.size(), so f must match the axis exactly; v and z may be
    // longer.
    f.resize(h);
    d.resize(h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = plane.at(x, y) >= threshold ? 0.0 : far_away;
        distance_1d(f, d, v, z);
        for (int y = 0; y < h; ++y) column[static_cast<size_t>(y) * w + x] = d[y];
    }
    f.resize(w);
    d.resize(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) f[x] = column[static_cast<size_t>(y) * w + x];
        distance_1d(f, d, v, z);
        // A texel 3 columns and 4 rows from the nearest set one holds 9 + 16 = 25 here and yields
        // 5. If no texel is set, the result is about a million.
        for (int x = 0; x < w; ++x) distance.at(x, y) = static_cast<float>(std::sqrt(d[x]));
    }
    return distance;
}

Plane blurred(const Plane& plane, float sigma) {
    // A sigma of 8 gives a radius of 24 and a kernel of 49 weights.
    const int radius = static_cast<int>(std::ceil(3.f * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
        sum += kernel[i + radius];
    }
    // Weights adding up to 1 leave flat areas at their value. Neighbours outside the plane count
    // as 0, so values fade towards the borders.
    for (float& k : kernel) k /= sum;

    const int w = plane.width, h = plane.height;
    Plane across(w, h), out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = -radius; i <= radius; ++i)
                if (x + i >= 0 && x + i < w) s += kernel[i + radius] * plane.at(x + i, y);
            across.at(x, y) = s;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = -radius; i <= radius; ++i)
                if (y + i >= 0 && y + i < h) s += kernel[i + radius] * across.at(x, y + i);
            out.at(x, y) = s;
        }
    return out;
}
