// The master's look-ahead peak limiter.
#pragma once

#include <cstdint>
#include <vector>

// Look-ahead limiter, both channels on one gain. It measures the peaks of the signal
// between the samples as well (by 4x interpolation), since a converter rebuilds those.
// The gain for a frame is the smallest gain the coming frames need, held and released
// slowly, then averaged over the look-ahead: every frame in reach of a peak gets that
// peak's gain or less, so the output stays under the ceiling, and the gain has no
// corners. The signal comes out `limiter_latency` frames late.
constexpr int LIMITER_TAPS = 8;     // interpolation kernel length
constexpr int LIMITER_PHASES = 3;   // points measured between two samples
constexpr int LIMITER_LANES = 4;    // the phases padded to a width the compiler computes at once

struct Limiter {
    int lookahead = 0;
    float ceiling = 1.0f;
    float release_coef = 0.0f;
    // kernel[tap][phase]: the taps outside, so all phases are summed side by side. The
    // lane past the last phase stays zero.
    float kernel[LIMITER_TAPS][LIMITER_LANES] = {};
    // The last LIMITER_TAPS inputs, written twice, so the window starting at
    // history_position is always contiguous and nothing has to be shifted.
    float history_left[2 * LIMITER_TAPS] = {}, history_right[2 * LIMITER_TAPS] = {};
    int history_position = 0;
    // While the whole history stays at or below quiet_level, no point between its
    // samples can reach the ceiling: quiet_frames counts how long it has.
    float quiet_level = 0.0f;
    int quiet_frames = 0;
    std::vector<float> delay_left, delay_right;
    int delay_position = 0;
    // Running minimum of the needed gain: a queue of (gain, frame) with rising gains.
    std::vector<float> min_gain;
    std::vector<int64_t> min_frame;
    int min_head = 0, min_count = 0;
    int64_t frame = 0;
    float held = 1.0f;
    int settled = 0;  // frames the held gain has kept its value, up to the window's length
    std::vector<float> window;
    int window_position = 0;
    double window_sum = 0.0;
};

void limiter_init(Limiter& l, int lookahead, float ceiling, float release_seconds);

inline int limiter_latency(const Limiter& l) { return l.lookahead + LIMITER_TAPS / 2; }

// One stereo frame in, the frame from `limiter_latency` frames ago out, limited.
void limiter_step(Limiter& l, float in_left, float in_right, float* out_left, float* out_right);
// The same for a run of frames, in place.
void limiter_process(Limiter& l, float* left, float* right, int frames);
