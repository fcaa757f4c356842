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
    // The state in locals: the compiler cannot keep members in registers across the
    // stores into the delay lines and the output.
    const int size = static_cast<int>(d.left.size());
    float* const line_left = d.left.data();
    float* const line_right = d.right.data();
    const float feedback = d.feedback, damp_coef = d.damp_coef, low_cut_coef = d.low_cut_coef;
    OnePole damp_left = d.damp_left, damp_right = d.damp_right;
    OnePole low_cut_left = d.low_cut_left, low_cut_right = d.low_cut_right;
    int position = d.position;
    for (int i = 0; i < frames; ++i) {
        const float echo_left = line_left[position];
        const float echo_right = line_right[position];
        out_left[i] += echo_left;
        out_right[i] += echo_right;
        const float input = 0.5f * (in_left[i] + in_right[i]);
        // Each repeat loses its lowest and highest frequencies on the way back.
        const float dark_right = one_pole_lowpass(damp_right, echo_right, damp_coef);
        const float dark_left = one_pole_lowpass(damp_left, echo_left, damp_coef);
        const float back_right = one_pole_highpass(low_cut_right, dark_right, low_cut_coef);
        const float back_left = one_pole_highpass(low_cut_left, dark_left, low_cut_coef);
        line_left[position] = flush(input + feedback * back_right);
        line_right[position] = flush(feedback * back_left);
        if (++position == size) position = 0;
    }
    d.damp_left = damp_left;
    d.damp_right = damp_right;
    d.low_cut_left = low_cut_left;
    d.low_cut_right = low_cut_right;
    d.position = position;
}
