#include "assets/composer/reverb.h"

#include <algorithm>
#include <cmath>

namespace {

// Mutually prime lengths between 33 and 65 ms, so the echoes do not pile up.
constexpr int line_lengths[REVERB_LINES] = {1447, 1601, 1867, 2053, 2251, 2399, 2617, 2857};

inline float flush(float x) { return std::fabs(x) < 1e-15f ? 0.0f : x; }

void allpass_init(Allpass& a, int length, float gain) {
    a.buffer.assign(static_cast<size_t>(length), 0.0f);
    a.position = 0;
    a.gain = gain;
}

// `slot` is the allpass's buffer at its current position.
inline float allpass_step(float& slot, float gain, float x) {
    const float delayed = slot;
    const float v = x + gain * delayed;
    slot = flush(v);
    return delayed - gain * v;
}

inline void butterfly(float& a, float& b) {
    const float sum = a + b, difference = a - b;
    a = sum;
    b = difference;
}

// In-place 8-point Hadamard transform, scaled to keep energy. Written out: as nested
// loops it cost more than all the rest of the reverb.
inline void hadamard8(float* v) {
    butterfly(v[0], v[1]);
    butterfly(v[2], v[3]);
    butterfly(v[4], v[5]);
    butterfly(v[6], v[7]);
    butterfly(v[0], v[2]);
    butterfly(v[1], v[3]);
    butterfly(v[4], v[6]);
    butterfly(v[5], v[7]);
    butterfly(v[0], v[4]);
    butterfly(v[1], v[5]);
    butterfly(v[2], v[6]);
    butterfly(v[3], v[7]);
    for (int i = 0; i < REVERB_LINES; ++i) v[i] *= 0.35355339059f;  // 1 / sqrt(8)
}

}  // namespace

void reverb_init(Reverb& r, float seconds_to_60db, float damp_hz, float pre_delay_seconds) {
    const int pre = static_cast<int>(pre_delay_seconds * SAMPLE_RATE) + 1;
    r.pre_left.assign(static_cast<size_t>(pre), 0.0f);
    r.pre_right.assign(static_cast<size_t>(pre), 0.0f);
    r.pre_position = 0;
    allpass_init(r.diffuse_left[0], 142, 0.6f);
    allpass_init(r.diffuse_left[1], 379, 0.6f);
    allpass_init(r.diffuse_right[0], 163, 0.6f);
    allpass_init(r.diffuse_right[1], 421, 0.6f);
    for (int i = 0; i < REVERB_LINES; ++i) {
        r.lines[i].assign(static_cast<size_t>(line_lengths[i]), 0.0f);
        r.positions[i] = 0;
        // A pass through a line loses its share of 60 dB over the decay time.
        const double passes_to_60db = seconds_to_60db * SAMPLE_RATE / line_lengths[i];
        r.gains[i] = static_cast<float>(exp2_approx(-3.0 * LOG2_10 / passes_to_60db));
        r.damping[i] = {};
    }
    r.damp_coef = one_pole_coef(damp_hz);
}

void reverb_process(Reverb& r, const float* in_left, const float* in_right, float* out_left, float* out_right,
                    int frames) {
    const int pre_size = static_cast<int>(r.pre_left.size());
    Allpass* const diffusers[4] = {&r.diffuse_left[0], &r.diffuse_left[1], &r.diffuse_right[0], &r.diffuse_right[1]};
    // The loop state in locals: the compiler cannot keep members in registers across
    // the stores into the delay lines.
    float z[REVERB_LINES], gains[REVERB_LINES], sends[REVERB_LINES];
    for (int i = 0; i < REVERB_LINES; ++i) {
        z[i] = r.damping[i].z;
        gains[i] = r.gains[i];
        sends[i] = (i & 2) ? -0.5f : 0.5f;
    }
    const float damp = r.damp_coef;
    float v[REVERB_LINES];
    for (int n = 0; n < frames;) {
        // A run of frames in which no delay wraps around: plain indices inside it.
        int run = std::min(frames - n, pre_size - r.pre_position);
        for (const Allpass* a : diffusers) run = std::min(run, static_cast<int>(a->buffer.size()) - a->position);
        for (int i = 0; i < REVERB_LINES; ++i) run = std::min(run, line_lengths[i] - r.positions[i]);
        float* const pre_left = r.pre_left.data() + r.pre_position;
        float* const pre_right = r.pre_right.data() + r.pre_position;
        float* diffuse[4];
        for (int d = 0; d < 4; ++d) diffuse[d] = diffusers[d]->buffer.data() + diffusers[d]->position;
        float* line[REVERB_LINES];
        for (int i = 0; i < REVERB_LINES; ++i) line[i] = r.lines[i].data() + r.positions[i];
        const float g_left_0 = r.diffuse_left[0].gain, g_left_1 = r.diffuse_left[1].gain;
        const float g_right_0 = r.diffuse_right[0].gain, g_right_1 = r.diffuse_right[1].gain;

        for (int k = 0; k < run; ++k, ++n) {
            float left = pre_left[k];
            float right = pre_right[k];
            pre_left[k] = in_left[n];
            pre_right[k] = in_right[n];
            left = allpass_step(diffuse[1][k], g_left_1, allpass_step(diffuse[0][k], g_left_0, left));
            right = allpass_step(diffuse[3][k], g_right_1, allpass_step(diffuse[2][k], g_right_0, right));

            for (int i = 0; i < REVERB_LINES; ++i) {
                z[i] += damp * (line[i][k] - z[i]);
                v[i] = z[i];
                z[i] = flush(z[i]);
            }
            out_left[n] += v[0] - v[2] + v[4] - v[6];
            out_right[n] += v[1] - v[3] + v[5] - v[7];
            hadamard8(v);
            for (int i = 0; i < REVERB_LINES; ++i)
                line[i][k] = flush(sends[i] * ((i & 1) ? right : left) + gains[i] * v[i]);
        }

        auto advance = [run](int& position, int size) {
            position += run;
            if (position == size) position = 0;
        };
        advance(r.pre_position, pre_size);
        for (Allpass* a : diffusers) advance(a->position, static_cast<int>(a->buffer.size()));
        for (int i = 0; i < REVERB_LINES; ++i) advance(r.positions[i], line_lengths[i]);
    }
    for (int i = 0; i < REVERB_LINES; ++i) r.damping[i].z = z[i];
}
