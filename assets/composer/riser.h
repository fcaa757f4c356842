// Noise sweeps: a riser climbs through a band of noise over the whole note and grows
// towards its end; a faller (a downlifter) starts bright and loud and sinks away.
#pragma once

#include "assets/composer/filter.h"
#include "assets/composer/noise.h"
#include "assets/composer/note.h"

struct RiserPreset {
    float start_hz, end_hz;  // the band's centre moves between these
    bool rising;             // louder towards the end, or quieter
};

struct Riser {
    RiserPreset preset{};
    Noise noise_left, noise_right;
    Svf filter_left, filter_right;
    SvfCoefs coefs;
    int length = 0, age = 0, control = 0;
    float gain = 0.0f, level = 0.0f;
    double octaves = 0.0;
    bool active = false;
};

void riser_init(Riser& r, const RiserPreset& preset);
void riser_note(Riser& r, const Note& note);
void riser_render(Riser& r, float* left, float* right, int frames);
