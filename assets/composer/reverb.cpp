#include "assets/composer/reverb.h"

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

inline float allpass_step(Allpass& a, float x) {
    const float delayed = a.buffer[a.position];
    const float v = x + a.gain * delayed;
    a.buffer[a.position] = flush(v);
    if (++a.position == static_cast<int>(a.buffer.size())) a.position = 0;
    return delayed - a.gain * v;
}

// In-place 8-point Hadamard transform, scaled to keep energy.
inline void hadamard8(float* v) {
    for (int span = 1; span < REVERB_LINES; span *= 2) {
        for (int i = 0; i < REVERB_LINES; i += 2 * span) {
            for (int j = i; j < i + span; ++j) {
                const float a = v[j], b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
        }
    }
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
    float v[REVERB_LINES];
    for (int n = 0; n < frames; ++n) {
        float left = r.pre_left[r.pre_position];
        float right = r.pre_right[r.pre_position];
        r.pre_left[r.pre_position] = in_left[n];
        r.pre_right[r.pre_position] = in_right[n];
        if (++r.pre_position == pre_size) r.pre_position = 0;
        left = allpass_step(r.diffuse_left[1], allpass_step(r.diffuse_left[0], left));
        right = allpass_step(r.diffuse_right[1], allpass_step(r.diffuse_right[0], right));

        for (int i = 0; i < REVERB_LINES; ++i) {
            v[i] = one_pole_lowpass(r.damping[i], r.lines[i][r.positions[i]], r.damp_coef);
            r.damping[i].z = flush(r.damping[i].z);
        }
        out_left[n] += v[0] - v[2] + v[4] - v[6];
        out_right[n] += v[1] - v[3] + v[5] - v[7];
        hadamard8(v);
        for (int i = 0; i < REVERB_LINES; ++i) {
            const float input = (i & 1) ? right : left;
            const float sign = (i & 2) ? -0.5f : 0.5f;
            r.lines[i][r.positions[i]] = flush(sign * input + r.gains[i] * v[i]);
            if (++r.positions[i] == line_lengths[i]) r.positions[i] = 0;
        }
    }
}
