// Plucked synth for arpeggios (and, softer and rounder, the bells of the quiet
// passages): saw and pulse through a lowpass that snaps shut after each attack. Six
// voices, panned alternately left and right.
#pragma once

#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/note.h"
#include "assets/composer/oscillator.h"

constexpr int PLUCK_VOICES = 6;

struct PluckPreset {
    float saw, pulse, sine;  // oscillator levels
    float cutoff_hz;         // at tone 0
    float tone_octaves;      // added at tone 1
    float envelope_octaves;  // the snap
    float resonance;
    float spread;            // pan of the alternating voices
    Adsr amp, filter;
};

struct PluckVoice {
    Osc saw, pulse, sine;
    float dt = 0.0f;
    Envelope amp, filter_env;
    Svf filter;
    SvfCoefs coefs;
    SvfTuning tuning;
    float velocity = 0.0f, tone = 0.0f;
    PanGains pan{1.0f, 1.0f};
    int held = 0;
    int control = 0;    // frames until the filter's next update
    int plain[2] = {};  // frames the saw and the pulse surely stay clear of their jumps; 0: not known
    int64_t started = 0;
};

struct Pluck {
    PluckPreset preset{};
    PluckVoice voices[PLUCK_VOICES];
    int64_t notes = 0;
};

void pluck_init(Pluck& p, const PluckPreset& preset);
void pluck_note(Pluck& p, const Note& note);
void pluck_render(Pluck& p, float* left, float* right, int frames);
