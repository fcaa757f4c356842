#include "assets/composer/bass.h"

#include <algorithm>

namespace {

constexpr int CONTROL_FRAMES = 16;  // pitch and cutoff move every 16 frames

void bass_update(Bass& b) {
    const BassPreset& p = b.preset;
    b.pitch = b.target + (b.pitch - b.target) * b.glide_coef;
    const float dt = note_hz(b.pitch) * INV_SAMPLE_RATE;
    if (dt != b.dt) b.plain[0] = b.plain[1] = 0;  // counted for the old pitch
    b.dt = dt;
    const double octaves =
        b.tone * p.tone_octaves + p.envelope_octaves * (0.6 + 0.4 * b.accent) * b.filter_env.level;
    svf_tune(b.coefs, b.tuning, p.cutoff_hz * static_cast<float>(exp2_approx(octaves)),
             p.resonance * (1.0f + 0.4f * b.accent));
}

}  // namespace

void bass_init(Bass& b, const BassPreset& preset) {
    b = {};
    b.preset = preset;
    // Per control step: the glide covers 1/e of the way in glide_seconds.
    b.glide_coef = decay_coef(preset.glide_seconds / CONTROL_FRAMES);
    b.drive_norm = 1.0f / soft_clip(preset.drive);
}

void bass_note(Bass& b, const Note& note) {
    b.target = note.pitch;
    b.held = note.length;
    b.tone = note.tone;
    b.accent = note.accent ? 1.0f : 0.0f;
    if (note.slide && envelope_active(b.amp)) {
        envelope_legato(b.amp);
        envelope_legato(b.filter_env);
        return;
    }
    // A new attack from wherever the envelopes are; the oscillators run on, so a
    // retrigger never breaks the waveform.
    b.pitch = note.pitch;
    b.velocity = note.velocity;
    envelope_start(b.amp, b.preset.amp);
    envelope_start(b.filter_env, b.preset.filter);
    b.control = 0;
}

void bass_render(Bass& bass, float* left, float* right, int frames) {
    if (!envelope_active(bass.amp)) return;
    Bass b = bass;  // a local copy stays in registers: the stores to the output cannot change it
    const BassPreset& p = b.preset;
    // One frame; the steps are the oscillators' full ones, or their plain ones where
    // neither is near a jump.
    auto frame = [&](int i, auto saw, auto pulse) {
        envelope_next(b.filter_env);
        const float raw = p.saw * saw(b.saw, b.dt) + p.pulse * pulse(b.pulse, b.dt, 0.5f);
        const float filtered = svf_step(b.filter, b.coefs, raw).low;
        const float body = soft_clip(filtered * p.drive) * b.drive_norm + p.sub * osc_sine(b.sub, b.dt);
        const float x = body * envelope_next(b.amp) * b.velocity;
        left[i] += x;
        right[i] += x;
    };
    for (int i = 0; i < frames && envelope_active(b.amp);) {
        if (b.control == 0) {
            bass_update(b);
            b.control = CONTROL_FRAMES;
        }
        // First the frames up to the next update in which neither oscillator is near a
        // jump and the key stays down. What is clear now stays clear one frame less
        // after each frame: it is counted again when used up or the pitch moves.
        if (b.plain[0] == 0) b.plain[0] = saw_plain_frames(b.saw, b.dt);
        if (b.plain[1] == 0) b.plain[1] = pulse_plain_frames(b.pulse, b.dt, 0.5f);
        int plain = std::min({frames - i, b.control, b.plain[0], b.plain[1]});
        if (b.held > 0) plain = std::min(plain, b.held - 1);
        const int from = i;
        for (; i < from + plain && envelope_active(b.amp); ++i) frame(i, osc_saw_plain, osc_pulse_plain);
        const int done = i - from;
        b.control -= done;
        if (b.held > 0) b.held -= done;
        for (int& clear : b.plain) clear -= done;
        if (i == frames || !envelope_active(b.amp) || b.control == 0) continue;
        // Then one frame with every test.
        if (b.held > 0 && --b.held == 0) {
            envelope_release(b.amp);
            envelope_release(b.filter_env);
        }
        frame(i, osc_saw, osc_pulse);
        --b.control;
        for (int& clear : b.plain) clear = std::max(clear - 1, 0);
        ++i;
    }
    bass = b;
}
