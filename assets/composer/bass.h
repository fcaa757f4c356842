// Monophonic bass: saw and pulse through a resonant lowpass with its own envelope,
// saturated, over a clean sine at the fundamental for weight. Notes marked
// as slides glide into the new pitch without a new attack; the same voice with more
// resonance, a faster envelope and accents is the acid line.
#pragma once

#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/note.h"
#include "assets/composer/oscillator.h"

struct BassPreset {
    float saw, pulse, sub;     // oscillator levels
    float cutoff_hz;           // cutoff at tone 0 ...
    float tone_octaves;        // ... and how many octaves higher at tone 1
    float envelope_octaves;    // how far the filter envelope opens the cutoff
    float resonance;           // q of the lowpass
    float drive;
    float glide_seconds;
    Adsr amp, filter;
};

struct Bass {
    BassPreset preset{};
    Osc saw, pulse, sub;
    float pitch = 0.0f, target = 0.0f;
    float glide_coef = 0.0f;
    Envelope amp, filter_env;
    Svf filter;
    SvfCoefs coefs;
    SvfTuning tuning;
    float velocity = 0.0f, accent = 0.0f, tone = 0.0f;
    float dt = 0.0f;
    int held = 0;       // frames until the key is let go
    int control = 0;    // frames until the filter and pitch are updated
    int plain[2] = {};  // frames the saw and the pulse surely stay clear of their jumps; 0: not known
    float drive_norm = 1.0f;
};

void bass_init(Bass& b, const BassPreset& preset);
void bass_note(Bass& b, const Note& note);
void bass_render(Bass& b, float* left, float* right, int frames);
