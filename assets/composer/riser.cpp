#include "assets/composer/riser.h"

namespace {

constexpr int CONTROL_FRAMES = 32;
constexpr int EDGE_FRAMES = 441;  // 10 ms ramps at both ends

// log2 of a ratio of two positive values, by halving and a short series; only used
// once per note.
double log2_ratio(double ratio) {
    double whole = 0.0;
    while (ratio >= 2.0) {
        ratio *= 0.5;
        whole += 1.0;
    }
    while (ratio < 1.0) {
        ratio *= 2.0;
        whole -= 1.0;
    }
    // ln(r) = 2 atanh((r - 1) / (r + 1)) with r in [1, 2).
    const double y = (ratio - 1.0) / (ratio + 1.0), y2 = y * y;
    double term = y, sum = 0.0;
    for (int k = 1; k < 40; k += 2) {
        sum += term / k;
        term *= y2;
    }
    return whole + 2.0 * sum * LOG2_E;
}

}  // namespace

void riser_init(Riser& r, const RiserPreset& preset) {
    r = {};
    r.preset = preset;
    r.noise_left.state = 0x415E5u;
    r.noise_right.state = 0x6A11u;
    r.octaves = log2_ratio(static_cast<double>(preset.end_hz) / preset.start_hz);
}

void riser_note(Riser& r, const Note& note) {
    r.length = note.length > 2 * EDGE_FRAMES ? note.length : 2 * EDGE_FRAMES;
    r.age = 0;
    r.control = 0;
    r.gain = note.velocity;
    r.active = true;
}

void riser_render(Riser& riser, float* left, float* right, int frames) {
    if (!riser.active) return;
    Riser r = riser;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        if (r.control-- == 0) {
            const float progress = static_cast<float>(r.age) / static_cast<float>(r.length);
            const float curve = r.preset.rising ? progress * progress : (1.0f - progress) * (1.0f - progress);
            r.level = curve * r.gain;
            r.coefs = svf_coefs(r.preset.start_hz * static_cast<float>(exp2_approx(progress * r.octaves)),
                                1.2f + 2.5f * progress);
            r.control = CONTROL_FRAMES - 1;
        }
        // Straight ramps at both ends keep the edges clean whatever the curve does.
        float edge = 1.0f;
        if (r.age < EDGE_FRAMES) edge = static_cast<float>(r.age) / EDGE_FRAMES;
        else if (r.length - r.age < EDGE_FRAMES) edge = static_cast<float>(r.length - r.age) / EDGE_FRAMES;
        const float amp = r.level * edge;
        left[i] += svf_step(r.filter_left, r.coefs, noise_next(r.noise_left)).band * amp;
        right[i] += svf_step(r.filter_right, r.coefs, noise_next(r.noise_right)).band * amp;
        if (++r.age >= r.length) {
            r.active = false;
            r.filter_left = {};
            r.filter_right = {};
            break;
        }
    }
    riser = r;
}
