// A compact hall: two short allpass diffusers per side in front of an eight-line
// feedback delay network mixed by a Hadamard matrix, with a lowpass in every line so
// the highs die first.
#pragma once

#include <vector>

#include "assets/composer/filter.h"

constexpr int REVERB_LINES = 8;

struct Allpass {
    std::vector<float> buffer;
    int position = 0;
    float gain = 0.0f;
};

struct Reverb {
    std::vector<float> pre_left, pre_right;  // pre-delay
    int pre_position = 0;
    Allpass diffuse_left[2], diffuse_right[2];
    std::vector<float> lines[REVERB_LINES];
    int positions[REVERB_LINES] = {};
    float gains[REVERB_LINES] = {};
    OnePole damping[REVERB_LINES];
    float damp_coef = 0.0f;
};

void reverb_init(Reverb& r, float seconds_to_60db, float damp_hz, float pre_delay_seconds);

// Adds the reverberation of in to out.
void reverb_process(Reverb& r, const float* in_left, const float* in_right, float* out_left, float* out_right,
                    int frames);
