// Writes shaders/post/blur_basis.glsl: the blur's cone weights over its 51 x 51 taps as a
// sum of a few products of one weight along x and one along y, so that the blur can be
// drawn as a pass along rows and a pass along columns.
//
// The weight of tap (k, l) is 1 - length(x_k, x_l) / 7, with x_k the blur loop's counter
// (-5 stepped by .2 in single precision). The matrix is symmetric, so its largest
// eigenvalues and their eigenvectors give the best few products; RANK of them keep the
// glow within a small share of one 8-bit step, which the written file states.
//
// Usage: blur_basis OUTPUT.glsl
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int TAPS = 51;
constexpr int RANK = 5;

using Matrix = std::vector<std::vector<double>>;

std::vector<double> tap_counters() {
    std::vector<double> x;
    for (float v = -5.f; v < 5.f; v += .2f) x.push_back(v);
    return x;
}

// Cyclic Jacobi rotations until the off-diagonal part vanishes: a's diagonal becomes the
// eigenvalues, v's columns the eigenvectors.
void jacobi_eigen(Matrix& a, Matrix& v) {
    const int n = static_cast<int>(a.size());
    v.assign(n, std::vector<double>(n, 0));
    for (int i = 0; i < n; ++i) v[i][i] = 1;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
        if (off < 1e-30) return;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                if (a[p][q] == 0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
}

// A float literal GLSL reads back to the same value, always with a point or exponent.
std::string literal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: blur_basis OUTPUT.glsl\n");
        return 2;
    }
    const std::vector<double> x = tap_counters();
    if (static_cast<int>(x.size()) != TAPS) {
        std::fprintf(stderr, "blur_basis: %zu taps, not %d\n", x.size(), TAPS);
        return 1;
    }
    Matrix weights(TAPS, std::vector<double>(TAPS));
    for (int k = 0; k < TAPS; ++k)
        for (int l = 0; l < TAPS; ++l) weights[k][l] = 1 - std::hypot(x[k], x[l]) / 7;

    Matrix a = weights, v;
    jacobi_eigen(a, v);
    std::vector<int> order(TAPS);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int i, int j) { return std::fabs(a[i][i]) > std::fabs(a[j][j]); });

    // Single-precision factors as the shader holds them; each vector's sign is fixed by its
    // largest entry so that the output never flips between builds.
    std::vector<std::vector<float>> basis(RANK, std::vector<float>(TAPS));
    std::vector<float> scale(RANK);
    for (int r = 0; r < RANK; ++r) {
        const int e = order[r];
        int largest = 0;
        for (int k = 0; k < TAPS; ++k)
            if (std::fabs(v[k][e]) > std::fabs(v[largest][e]) + 1e-12) largest = k;
        const double sign = v[largest][e] < 0 ? -1 : 1;
        for (int k = 0; k < TAPS; ++k) basis[r][k] = static_cast<float>(sign * v[k][e]);
        scale[r] = static_cast<float>(a[e][e]);
    }
    // Taps are at most 1, so the glow (8.5 times the weighted mean of the taps) moves by at
    // most 8.5 / TAPS^2 times the weights' summed error.
    double worst = 0, summed = 0;
    for (int k = 0; k < TAPS; ++k)
        for (int l = 0; l < TAPS; ++l) {
            double w = 0;
            for (int r = 0; r < RANK; ++r) w += double(scale[r]) * basis[r][k] * basis[r][l];
            worst = std::max(worst, std::fabs(w - weights[k][l]));
            summed += std::fabs(w - weights[k][l]);
        }
    const double glow_steps = 8.5 / (TAPS * TAPS) * summed * 255;
    if (glow_steps > 0.25) {
        std::fprintf(stderr, "blur_basis: the glow may move by %g of an 8-bit step\n", glow_steps);
        return 1;
    }

    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Written by shaders/blur_basis.cpp; do not edit. The blur's cone weight of tap (k, l)\n"
                 "// is the sum over r of BLUR_SCALE[r] * BLUR_BASIS[r][k] * BLUR_BASIS[r][l], to within\n"
                 "// %.1e; the glow moves by at most %.2f of an 8-bit step.\n"
                 "const int BLUR_RANK = %d;\n"
                 "const int BLUR_TAPS = %d;\n"
                 "const float BLUR_SCALE[BLUR_RANK] = float[](",
                 worst, glow_steps, RANK, TAPS);
    for (int r = 0; r < RANK; ++r) std::fprintf(out, "%s%s", r ? ", " : "", literal(scale[r]).c_str());
    std::fprintf(out, ");\n// Row r of the basis starts at r * BLUR_TAPS.\nconst float BLUR_BASIS[BLUR_RANK * BLUR_TAPS] = float[](");
    for (int r = 0; r < RANK; ++r)
        for (int k = 0; k < TAPS; ++k) {
            if (k % 6 == 0) std::fprintf(out, "\n   ");
            std::fprintf(out, " %s%s", literal(basis[r][k]).c_str(), r == RANK - 1 && k == TAPS - 1 ? "" : ",");
        }
    std::fprintf(out, ");\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
