// Monophonic lead: five detuned saws spread across the stereo field and a pulse an
// octave down, through a stereo lowpass with its own envelope, with delayed vibrato
// and glides between slurred notes.
#pragma once

#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/note.h"
#include "assets/composer/oscillator.h"

constexpr int LEAD_SAWS = 5;

struct LeadPreset {
    float detune;            // semitones between the outer saws and the centre
    float width;             // pan of the outer saws
    float sub;               // level of the pulse an octave down
    float cutoff_hz;         // at tone 0
    float tone_octaves;      // added at tone 1
    float envelope_octaves;
    float resonance;
    float glide_seconds;
    float vibrato;           // semitones
    Adsr amp, filter;
};

struct Lead {
    LeadPreset preset{};
    Osc saws[LEAD_SAWS], sub, vibrato_lfo;
    float dt[LEAD_SAWS] = {}, sub_dt = 0.0f;
    PanGains pans[LEAD_SAWS];
    float pitch = 0.0f, target = 0.0f, glide_coef = 0.0f;
    Envelope amp, filter_env;
    Svf filter_left, filter_right;
    SvfCoefs coefs;
    SvfTuning tuning;
    float velocity = 0.0f, tone = 0.0f;
    int held = 0, control = 0, age = 0;
};

void lead_init(Lead& l, const LeadPreset& preset);
void lead_note(Lead& l, const Note& note);
void lead_render(Lead& l, float* left, float* right, int frames);
