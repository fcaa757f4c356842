/*
 * Turns cutoff, q and gain in dB into the coefficients that the header's inline step functions
 * apply to each sample. Each cutoff is clamped first. The designs are computed in double and
 * narrowed to float at the end; q is a divisor used as given, so it must not be zero.
 */
#include "assets/composer/filter.h"

namespace {

constexpr float NYQUIST_LIMIT = 0.45f * SAMPLE_RATE;

// At the upper limit svf_coefs takes the tangent of 0.225 turns, short of the quarter turn where
// it diverges.
float limit_hz(float hz) { return clampf(hz, 5.0f, NYQUIST_LIMIT); }

struct Angle {
    double cos_w, sin_w;
};

Angle angle_of(float hz) {
    const double turns = limit_hz(hz) / static_cast<double>(SAMPLE_RATE);
    return {cos_turns(turns), sin_turns(turns)};
}

// Dividing by a0 makes the leading feedback coefficient 1, which biquad_step relies on: it has no
// a0 term.
BiquadCoefs normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
            static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
}

}  // namespace

float one_pole_coef(float hz) {
    return static_cast<float>(1.0 - exp_approx(-2.0 * PI * limit_hz(hz) / SAMPLE_RATE));
}

BiquadCoefs biquad_lowpass(float hz, float q) {
    const Angle w = angle_of(hz);
    const double alpha = w.sin_w / (2.0 * q);
    return normalised((1.0 - w.cos_w) / 2.0, 1.0 - w.cos_w, (1.0 - w.cos_w) / 2.0, 1.0 + alpha, -2.0 * w.cos_w,
                      1.0 - alpha);
}

BiquadCoefs biquad_highpass(float hz, float q) {
    const Angle w = angle_of(hz);
    const double alpha = w.sin_w / (2.0 * q);
    return normalised((1.0 + w.cos_w) / 2.0, -(1.0 + w.cos_w), (1.0 + w.cos_w) / 2.0, 1.0 + alpha, -2.0 * w.cos_w,
                      1.0 - alpha);
}

BiquadCoefs biquad_peak(float hz, float q, float gain_db) {
    const Angle w = angle_of(hz);
    const double alpha = w.sin_w / (2.0 * q);
    // Half the gain in dB, since the numerator uses alpha * a and the denominator alpha / a: their
    // ratio at the centre is a squared. For 6 dB, a is about 1.41 and the peak about 2.
    const double a = exp2_approx(gain_db / 40.0 * LOG2_10);
    return normalised(1.0 + alpha * a, -2.0 * w.cos_w, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * w.cos_w,
                      1.0 - alpha / a);
}

BiquadCoefs biquad_high_shelf(float hz, float gain_db) {
    const Angle w = angle_of(hz);
    const double a = exp2_approx(gain_db / 40.0 * LOG2_10);
    const double alpha = w.sin_w / 2.0 * 1.41421356237;  // shelf slope 1
    const double root = 2.0 * std::sqrt(a) * alpha;
    return normalised(a * ((a + 1.0) + (a - 1.0) * w.cos_w + root), -2.0 * a * ((a - 1.0) + (a + 1.0) * w.cos_w),
                      a * ((a + 1.0) + (a - 1.0) * w.cos_w - root), (a + 1.0) - (a - 1.0) * w.cos_w + root,
                      2.0 * ((a - 1.0) - (a + 1.0) * w.cos_w), (a + 1.0) - (a - 1.0) * w.cos_w - root);
}

SvfCoefs svf_coefs(float hz, float q) {
    const double g = tan_turns(limit_hz(hz) / (2.0 * SAMPLE_RATE));  // tan(pi f / fs)
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    return {static_cast<float>(a1), static_cast<float>(g * a1), static_cast<float>(g * g * a1),
            static_cast<float>(k)};
}
