// The renderer's rate of multiply-adds, from a calibration program of known work drawn like
// a scene pass: bench reads each scene's time as the multiply-adds the renderer could have
// done in it.
#pragma once

// The calibration's chain counts: more independent chains hide more of each operation's
// latency, up to the renderer's peak (8 on llvmpipe on a machine with AVX2 and FMA, where
// 16 chains ran slower than 8).
constexpr int FMA_CHAIN_COUNTS[] = {2, 4, 8};
constexpr int FMA_CHAIN_KINDS = 3;

struct FmaRate {
    double per_pixel = 0;                // multiply-adds each pixel of a calibration draw does
    double rate[FMA_CHAIN_KINDS] = {};   // multiply-adds a second, by chain count
    double best() const {
        double most = 0;
        for (const double r : rate) most = r > most ? r : most;
        return most;
    }
};

// Needs the renderer started; draws into the scene target at its size, `draws` times each
// (at least 1, after one untimed round), and times each draw's wall time with the GL
// finished before and after. A rate the noise hides (a draw no slower than the program
// without the loop) is 0.
FmaRate fma_rate_measure(int width, int height, int draws);
