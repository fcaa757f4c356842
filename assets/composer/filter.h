// Filters: a one-pole for smoothing and gentle tilts, biquads for fixed equalisation,
// and a state-variable filter (trapezoidal, stays stable when its cutoff moves every
// few frames) for the swept filters of the instruments.
#pragma once

#include "assets/composer/synth_math.h"

// One-pole lowpass; the highpass is the input minus it.
struct OnePole {
    float z = 0.0f;
};

float one_pole_coef(float hz);

inline float one_pole_lowpass(OnePole& f, float x, float coef) {
    f.z += coef * (x - f.z);
    return f.z;
}

inline float one_pole_highpass(OnePole& f, float x, float coef) { return x - one_pole_lowpass(f, x, coef); }

// Biquad in transposed direct form II; coefficients after the well-known cookbook forms.
struct BiquadCoefs {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

struct Biquad {
    float z1 = 0.0f, z2 = 0.0f;
};

BiquadCoefs biquad_lowpass(float hz, float q);
BiquadCoefs biquad_highpass(float hz, float q);
BiquadCoefs biquad_peak(float hz, float q, float gain_db);
BiquadCoefs biquad_high_shelf(float hz, float gain_db);

inline float biquad_step(Biquad& s, const BiquadCoefs& c, float x) {
    const float y = c.b0 * x + s.z1;
    s.z1 = c.b1 * x - c.a1 * y + s.z2;
    s.z2 = c.b2 * x - c.a2 * y;
    return y;
}

// State-variable filter: lowpass, bandpass and highpass from one state.
struct SvfCoefs {
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
};

struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
};

struct SvfOut {
    float low, band, high;
};

// q: 0.5 is soft, 0.707 flat, above 2 resonant.
SvfCoefs svf_coefs(float hz, float q);

// The settings a filter's coefficients were made for. Instruments update their filters
// every few frames, often with the settings unchanged (a filter envelope that has
// finished, a glide that has arrived): then the coefficients are kept, not made again.
struct SvfTuning {
    float hz = -1.0f, q = -1.0f;
};

inline void svf_tune(SvfCoefs& c, SvfTuning& tuning, float hz, float q) {
    if (hz == tuning.hz && q == tuning.q) return;
    c = svf_coefs(hz, q);
    tuning = {hz, q};
}

inline SvfOut svf_step(Svf& s, const SvfCoefs& c, float x) {
    const float v3 = x - s.ic2;
    const float v1 = c.a1 * s.ic1 + c.a2 * v3;
    const float v2 = s.ic2 + c.a2 * s.ic1 + c.a3 * v3;
    s.ic1 = 2.0f * v1 - s.ic1;
    s.ic2 = 2.0f * v2 - s.ic2;
    return {v2, v1, x - c.k * v1 - v2};
}
