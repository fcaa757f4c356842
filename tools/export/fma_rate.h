// The renderer's rate of multiply-adds, from a calibration program of known work drawn like
// a scene pass: bench reads each scene's time as the multiply-adds the renderer could have
// done in it.
#pragma once

struct FmaRate {
    double per_pixel = 0;           // multiply-adds each pixel of a calibration draw does
    double two_chains = 0;          // multiply-adds a second with two independent chains
    double four_chains = 0;         // and with four
    double best() const { return two_chains > four_chains ? two_chains : four_chains; }
};

// Needs the renderer started; draws into the scene target at its size, `draws` times each
// (at least 1), and times each draw's wall time with the GL finished before and after. A
// rate the noise hides (a draw no slower than the program without the loop) is 0.
FmaRate fma_rate_measure(int width, int height, int draws);
