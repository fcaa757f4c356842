// Chord pad: eight voices of three detuned saws (one left, one right, one centre) with
// a slow envelope, summed into one stereo lowpass whose cutoff follows the
// arrangement's tone and breathes with a slow LFO.
#pragma once

#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/note.h"
#include "assets/composer/oscillator.h"

constexpr int PAD_VOICES = 8;

struct PadVoice {
    Osc osc[3];
    float dt[3] = {};
    int plain[3] = {};  // frames each saw surely stays clear of its jump; 0: not known
    Envelope amp;
    float velocity = 0.0f;
    int held = 0;
    int64_t started = 0;
};

struct Pad {
    PadVoice voices[PAD_VOICES];
    int64_t notes = 0;
    Svf filter_left, filter_right;
    SvfCoefs coefs;
    float tone = 0.0f;
    Osc lfo;
    int control = 0;  // frames until the filter's next update
};

void pad_init(Pad& p);
void pad_note(Pad& p, const Note& note);
// The cutoff follows this from the next control step on.
void pad_set_tone(Pad& p, float tone);
void pad_render(Pad& p, float* left, float* right, int frames);
