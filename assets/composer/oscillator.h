// Oscillators on a phase in turns. Saw and pulse are band-limited with polynomial
// step corrections at their jumps, which keeps the audible aliasing of high notes down.
#pragma once

#include "assets/composer/synth_math.h"

struct Osc {
    float phase = 0.0f;  // [0, 1)
};

inline void osc_advance(Osc& o, float dt) {
    o.phase += dt;
    if (o.phase >= 1.0f) o.phase -= 1.0f;
}

// Correction for a unit step at phase 0, spread over one frame either side.
inline float poly_blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// dt: frequency / sample rate, below 1/2.
inline float osc_saw(Osc& o, float dt) {
    const float v = 2.0f * o.phase - 1.0f - poly_blep(o.phase, dt);
    osc_advance(o, dt);
    return v;
}

// Most frames of a saw are far from its jump: no correction, no wrap. This counts the
// frames from now that surely are, so a voice can run them with osc_saw_plain, which
// makes the same sums without the tests. The phase is at least dt and stays under
// 1 - dt - 2^-22: each step adds dt and at most 2^-25 of rounding (allowed for with
// 2^-24), and the rounding of 1 - dt and of the last step stays inside the margin.
inline int saw_plain_frames(const Osc& o, float dt) {
    if (!(o.phase >= dt)) return 0;
    const double room = 1.0 - static_cast<double>(dt) - 0x1p-22 - o.phase;
    if (room <= 0.0) return 0;
    return static_cast<int>(room / (static_cast<double>(dt) + 0x1p-24));
}

inline float osc_saw_plain(Osc& o, float dt) {
    const float v = 2.0f * o.phase - 1.0f;
    o.phase += dt;
    return v;
}

// High for `width` of the cycle, low for the rest.
inline float osc_pulse(Osc& o, float dt, float width) {
    float v = o.phase < width ? 1.0f : -1.0f;
    v += poly_blep(o.phase, dt);
    float down = o.phase - width;
    if (down < 0.0f) down += 1.0f;
    v -= poly_blep(down, dt);
    osc_advance(o, dt);
    return v;
}

inline float osc_sine(Osc& o, float dt) {
    const float v = sine_of_phase(o.phase);
    osc_advance(o, dt);
    return v;
}

// A plain square without step correction: the metallic partials of cymbals, where the
// aliasing is part of the colour and the cost matters.
inline float osc_square_raw(Osc& o, float dt) {
    const float v = o.phase < 0.5f ? 1.0f : -1.0f;
    osc_advance(o, dt);
    return v;
}
