// Stereo ping-pong echo: the input enters on the left and every repeat crosses to the
// other side, darker and quieter than the last.
#pragma once

#include <vector>

#include "assets/composer/filter.h"

struct PingPong {
    std::vector<float> left, right;
    int position = 0;
    float feedback = 0.0f;
    float damp_coef = 0.0f, low_cut_coef = 0.0f;
    OnePole damp_left, damp_right, low_cut_left, low_cut_right;
};

void ping_pong_init(PingPong& d, int delay_frames, float feedback, float damp_hz);

// Adds the echoes of in (stereo, summed to the input) to out.
void ping_pong_process(PingPong& d, const float* in_left, const float* in_right, float* out_left, float* out_right,
                       int frames);
