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

// Most frames of an oscillator are far from its jumps: no correction, no wrap. The
// *_plain_frames functions count the frames from now that surely are, so a voice can
// run them with the *_plain steps, which make the same sums without the tests.

// Frames from now in which a phase stepping by dt stays below `limit`: each step adds
// dt and at most 2^-25 of rounding, allowed for with 2^-24.
inline int frames_below(float phase, double limit, float dt) {
    const double room = limit - phase;
    return room > 0.0 ? static_cast<int>(room / (static_cast<double>(dt) + 0x1p-24)) : 0;
}

// Clear of a jump: at least dt past it and dt + 2^-22 before the next, a margin that
// holds the rounding of 1 - dt, of the last step and of the pulse's phase - width.
inline double jump_margin(float dt) { return static_cast<double>(dt) + 0x1p-22; }

inline int saw_plain_frames(const Osc& o, float dt) {
    return o.phase >= dt ? frames_below(o.phase, 1.0 - jump_margin(dt), dt) : 0;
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

// The pulse jumps at 0 and at `width`.
inline int pulse_plain_frames(const Osc& o, float dt, float width) {
    if (!(o.phase >= dt)) return 0;
    if (o.phase < width) return frames_below(o.phase, width - jump_margin(dt), dt);
    if (o.phase >= width + jump_margin(dt)) return frames_below(o.phase, 1.0 - jump_margin(dt), dt);
    return 0;
}

inline float osc_pulse_plain(Osc& o, float dt, float width) {
    const float v = o.phase < width ? 1.0f : -1.0f;
    o.phase += dt;
    return v;
}

inline float osc_sine(Osc& o, float dt) {
    const float v = sine_of_phase(o.phase);
    osc_advance(o, dt);
    return v;
}
