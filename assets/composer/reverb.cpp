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

// Frames handled together; at most the shortest delay (the first diffuser's 142).
constexpr int RUN = 64;

// A run of a plain delay: out takes what the slots held, the slots take in.
void delay_step(float* slots, const float* in, float* out, int run) {
    for (int k = 0; k < run; ++k) {
        out[k] = slots[k];
        slots[k] = in[k];
    }
}

// A run of an allpass, in place on x; `slots` start at its current position.
void allpass_run(float* slots, float gain, float* x, int run) {
    for (int k = 0; k < run; ++k) {
        const float delayed = slots[k];
        const float v = x[k] + gain * delayed;
        slots[k] = flush(v);
        x[k] = delayed - gain * v;
    }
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
    float z[REVERB_LINES];
    for (int i = 0; i < REVERB_LINES; ++i) z[i] = r.damping[i].z;
    const float damp = r.damp_coef;
    for (int n = 0; n < frames;) {
        // A run of frames in which no delay wraps around. It is shorter than every
        // delay, so nothing it reads was written in it: apart from the damping, which
        // is a recursion in time, each step below is the same sum for every frame of the
        // run on its own, and the compiler does four frames at once.
        int run = std::min({frames - n, RUN, pre_size - r.pre_position});
        for (const Allpass* a : diffusers) run = std::min(run, static_cast<int>(a->buffer.size()) - a->position);
        for (int i = 0; i < REVERB_LINES; ++i) run = std::min(run, line_lengths[i] - r.positions[i]);

        float left[RUN], right[RUN];
        delay_step(r.pre_left.data() + r.pre_position, in_left + n, left, run);
        delay_step(r.pre_right.data() + r.pre_position, in_right + n, right, run);
        for (int d = 0; d < 4; ++d) {
            Allpass& a = *diffusers[d];
            allpass_run(a.buffer.data() + a.position, a.gain, d < 2 ? left : right, run);
        }

        float* line[REVERB_LINES];
        for (int i = 0; i < REVERB_LINES; ++i) line[i] = r.lines[i].data() + r.positions[i];
        float v[REVERB_LINES][RUN];
        for (int k = 0; k < run; ++k) {
            for (int i = 0; i < REVERB_LINES; ++i) {
                z[i] += damp * (line[i][k] - z[i]);
                v[i][k] = z[i];
                z[i] = flush(z[i]);
            }
        }
        for (int k = 0; k < run; ++k) out_left[n + k] += v[0][k] - v[2][k] + v[4][k] - v[6][k];
        for (int k = 0; k < run; ++k) out_right[n + k] += v[1][k] - v[3][k] + v[5][k] - v[7][k];
        for (int k = 0; k < run; ++k) {
            float mix[REVERB_LINES];
            for (int i = 0; i < REVERB_LINES; ++i) mix[i] = v[i][k];
            hadamard8(mix);
            for (int i = 0; i < REVERB_LINES; ++i) v[i][k] = mix[i];
        }
        for (int i = 0; i < REVERB_LINES; ++i) {
            const float* input = (i & 1) ? right : left;
            const float send = (i & 2) ? -0.5f : 0.5f, gain = r.gains[i];
            float* const out = line[i];
            for (int k = 0; k < run; ++k) out[k] = flush(send * input[k] + gain * v[i][k]);
        }

        auto advance = [run](int& position, int size) {
            position += run;
            if (position == size) position = 0;
        };
        advance(r.pre_position, pre_size);
        for (Allpass* a : diffusers) advance(a->position, static_cast<int>(a->buffer.size()));
        for (int i = 0; i < REVERB_LINES; ++i) advance(r.positions[i], line_lengths[i]);
        n += run;
    }
    for (int i = 0; i < REVERB_LINES; ++i) r.damping[i].z = z[i];
}
