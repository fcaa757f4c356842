// Drums: kick (and the long low boom that marks accents in quiet passages), snare,
// clap, hi-hats and crash. A new hit starts from the level the drum already has, so
// rolls and quick repeats do not click; the kick, whose body restarts at a zero
// crossing, takes turns between two voices instead.
#pragma once

#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/noise.h"
#include "assets/composer/note.h"
#include "assets/composer/oscillator.h"

struct KickPreset {
    float start_hz, end_hz;  // the pitch sweeps from start to end ...
    float sweep_seconds;     // ... with this time constant
    float attack;            // seconds
    float decay;             // seconds to silence
    float click;             // level of the beater noise
    float drive;             // saturation of the body
};

// Two voices take turns, so a tail can ring under the next hit.
struct KickVoice {
    Osc osc;
    float hz = 0.0f, sweep_coef = 0.0f;
    Envelope body, beater;
    OnePole beater_filter;
    Noise noise;
    float gain = 0.0f;
};

struct Kick {
    KickPreset preset{};
    KickVoice voices[2];
    int next = 0;
    float beater_coef = 0.0f;
    float drive_norm = 1.0f;
};

void kick_init(Kick& k, const KickPreset& preset);
void kick_note(Kick& k, const Note& note);
void kick_render(Kick& k, float* left, float* right, int frames);

struct Snare {
    Osc body_low, body_high;
    float body_bend = 1.0f, sweep_coef = 0.0f;  // the body's pitch, as a ratio, falls to 1
    Envelope body, rattle;
    Noise noise;
    Svf rattle_filter;
    SvfCoefs rattle_coefs;
    float gain = 0.0f, rattle_level = 0.0f;
};

void snare_init(Snare& s);
void snare_note(Snare& s, const Note& note);
void snare_render(Snare& s, float* left, float* right, int frames);

// Three quick bursts of filtered noise and a tail, a little different on each side.
struct Clap {
    Envelope bursts, tail;
    int age = 0;
    Noise noise_common, noise_left, noise_right;
    Svf filter_left, filter_right;
    SvfCoefs coefs;
    float gain = 0.0f;
};

void clap_init(Clap& c);
void clap_note(Clap& c, const Note& note);
void clap_render(Clap& c, float* left, float* right, int frames);

// Six square waves at inharmonic ratios plus noise, highpassed: the metallic source of
// the hi-hats and the crash.
struct Metal {
    Osc partials[6];
    float dt[6] = {};
    Noise noise;
};

void metal_init(Metal& m, float base_hz, uint32_t seed);
inline float metal_next(Metal& m, float noise_mix) {
    // Plain squares without step correction: the aliasing is part of the colour and
    // the cost matters. Their +-1 add up exactly in any order, so they are counted as
    // whole numbers and the phases can be stepped side by side.
    int high = 0;
    for (int i = 0; i < 6; ++i) {
        high += m.partials[i].phase < 0.5f ? 1 : 0;
        osc_advance(m.partials[i], m.dt[i]);
    }
    const float sum = static_cast<float>(2 * high - 6);
    return (1.0f - noise_mix) * sum * (1.0f / 6.0f) + noise_mix * noise_next(m.noise);
}

struct HatPreset {
    float decay;  // seconds to silence
    float highpass_hz;
    float noise_mix;
};

struct Hat {
    HatPreset preset{};
    Metal metal;
    Envelope amp;
    Biquad highpass_1, highpass_2, presence;
    BiquadCoefs highpass_coefs, presence_coefs;
    float gain = 0.0f;
};

void hat_init(Hat& h, const HatPreset& preset, uint32_t seed);
void hat_note(Hat& h, const Note& note);
void hat_choke(Hat& h);
void hat_render(Hat& h, float* left, float* right, int frames);

struct Crash {
    Metal metal_left, metal_right;
    Envelope amp;
    Biquad highpass_left, highpass_right;
    BiquadCoefs highpass_coefs;
    Biquad shelf_left, shelf_right;
    BiquadCoefs shelf_coefs;
    float gain = 0.0f;
};

void crash_init(Crash& c);
void crash_note(Crash& c, const Note& note);
void crash_render(Crash& c, float* left, float* right, int frames);
