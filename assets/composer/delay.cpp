#include "assets/composer/delay.h"

#include <cmath>

namespace {

// Feedback paths decay towards zero forever; denormal numbers on the way would make
// quiet passages slow on some processors.
inline float flush(float x) { return std::fabs(x) < 1e-15f ? 0.0f : x; }

}  // namespace

void ping_pong_init(PingPong& d, int delay_frames, float feedback, float damp_hz) {
    d.left.assign(static_cast<size_t>(delay_frames), 0.0f);
    d.right.assign(static_cast<size_t>(delay_frames), 0.0f);
    d.position = 0;
    d.feedback = feedback;
    d.damp_coef = one_pole_coef(damp_hz);
    d.low_cut_coef = one_pole_coef(250.0f);
}

void ping_pong_process(PingPong& d, const float* in_left, const float* in_right, float* out_left, float* out_right,
                       int frames) {
    const int size = static_cast<int>(d.left.size());
    for (int i = 0; i < frames; ++i) {
        const float echo_left = d.left[d.position];
        const float echo_right = d.right[d.position];
        out_left[i] += echo_left;
        out_right[i] += echo_right;
        const float input = 0.5f * (in_left[i] + in_right[i]);
        // Each repeat loses its lowest and highest frequencies on the way back.
        const float dark_right = one_pole_lowpass(d.damp_right, echo_right, d.damp_coef);
        const float dark_left = one_pole_lowpass(d.damp_left, echo_left, d.damp_coef);
        const float back_right = one_pole_highpass(d.low_cut_right, dark_right, d.low_cut_coef);
        const float back_left = one_pole_highpass(d.low_cut_left, dark_left, d.low_cut_coef);
        d.left[d.position] = flush(input + d.feedback * back_right);
        d.right[d.position] = flush(d.feedback * back_left);
        if (++d.position == size) d.position = 0;
    }
}
