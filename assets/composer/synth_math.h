// Sine, tangent and exponentials made of + - * / and floor only. The platform's maths
// library differs between systems in the last bits; these do not, so the same score
// renders to the same bytes everywhere.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "assets/composer/timing.h"

constexpr double PI = 3.14159265358979323846;
constexpr double LN2 = 0.69314718055994530942;
constexpr double LOG2_E = 1.44269504088896340736;
constexpr double LOG2_10 = 3.32192809488736234787;

// sin(2 pi x): x in turns. Taylor series on [-1/4, 1/4] turn, error below 1e-9.
inline double sin_turns(double x) {
    double r = x - std::floor(x + 0.5);  // [-1/2, 1/2]
    if (r > 0.25) r = 0.5 - r;
    else if (r < -0.25) r = -0.5 - r;
    const double y = 2.0 * PI * r;
    const double y2 = y * y;
    return y * (1.0 + y2 * (-1.0 / 6.0 + y2 * (1.0 / 120.0 + y2 * (-1.0 / 5040.0 + y2 * (1.0 / 362880.0 +
                y2 * (-1.0 / 39916800.0 + y2 * (1.0 / 6227020800.0)))))));
}

inline double cos_turns(double x) { return sin_turns(x + 0.25); }

// tan(2 pi x) for |x| < 1/4 turn.
inline double tan_turns(double x) { return sin_turns(x) / cos_turns(x); }

// The single-precision sine the oscillators run on every sample; error below 2e-7.
// r: the turn brought to [-1/2, 1/2].
inline float sine_of_half_turn(float r) {
    if (r > 0.25f) r = 0.5f - r;
    else if (r < -0.25f) r = -0.5f - r;
    const float y = 6.28318530718f * r;
    const float y2 = y * y;
    return y * (1.0f + y2 * (-1.0f / 6.0f + y2 * (1.0f / 120.0f + y2 * (-1.0f / 5040.0f + y2 * (1.0f / 362880.0f +
                y2 * (-1.0f / 39916800.0f))))));
}

inline float sine_turns(float x) { return sine_of_half_turn(x - std::floor(x + 0.5f)); }

// The same for an oscillator's phase, in [0, 1): the nearest whole turn is 0 or 1, so
// the general floor is not needed (and x - 0 is x).
inline float sine_of_phase(float x) { return sine_of_half_turn(x + 0.5f >= 1.0f ? x - 1.0f : x); }

// 2^n, exactly, for the n whose power of two is a normal double: the exponent field
// alone. Multiplying by it is exact, as std::ldexp is, without a library call.
// (The compilers' builtin: Emscripten 3.1.6's library has no std::bit_cast.)
inline double pow2_int(int n) { return __builtin_bit_cast(double, static_cast<uint64_t>(n + 1023) << 52); }

// 2^x; relative error below 1e-7.
inline double exp2_approx(double x) {
    if (x < -1000.0) return 0.0;
    const double whole = std::floor(x + 0.5);
    const double f = (x - whole) * LN2;  // |f| <= ln 2 / 2
    const double p = 1.0 + f * (1.0 + f * (1.0 / 2.0 + f * (1.0 / 6.0 + f * (1.0 / 24.0 + f * (1.0 / 120.0 +
                     f * (1.0 / 720.0 + f * (1.0 / 5040.0)))))));
    const int n = static_cast<int>(whole);
    return n <= 1023 ? p * pow2_int(n) : std::ldexp(p, n);  // beyond 2^1023: infinity
}

inline double exp_approx(double x) { return exp2_approx(x * LOG2_E); }

inline float db_to_gain(float db) { return static_cast<float>(exp2_approx(db / 20.0 * LOG2_10)); }

// MIDI note number (fractional for glides and detune) to hertz.
inline float note_hz(float note) { return static_cast<float>(440.0 * exp2_approx((note - 69.0) / 12.0)); }

// Per-frame factor of an exponential that falls to 1/e in `seconds`.
inline float decay_coef(double seconds) { return static_cast<float>(exp_approx(-1.0 / (seconds * SAMPLE_RATE))); }

// Smooth saturation: the identity near 0, bending over to exactly +-1 at +-3.
inline float soft_clip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float clampf(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// Constant-power gains for pan in [-1, 1]; both are 1 at the centre.
struct PanGains {
    float left, right;
};
inline PanGains pan_gains(float pan) {
    const double a = (clampf(pan, -1.0f, 1.0f) + 1.0) * 0.125;  // turns: 0 .. 1/4
    return {static_cast<float>(cos_turns(a) * 1.41421356237), static_cast<float>(sin_turns(a) * 1.41421356237)};
}
