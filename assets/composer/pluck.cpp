#include "assets/composer/pluck.h"

#include <algorithm>

namespace {

constexpr int CONTROL_FRAMES = 16;
constexpr float PULSE_WIDTH = 0.3f;

}  // namespace

void pluck_init(Pluck& p, const PluckPreset& preset) {
    p = {};
    p.preset = preset;
}

void pluck_note(Pluck& p, const Note& note) {
    PluckVoice* voice = &p.voices[0];
    for (PluckVoice& v : p.voices) {
        if (!envelope_active(v.amp)) {
            voice = &v;
            break;
        }
        if (v.started < voice->started) voice = &v;
    }
    voice->started = ++p.notes;
    voice->dt = note_hz(note.pitch) * INV_SAMPLE_RATE;
    voice->velocity = note.velocity;
    voice->tone = note.tone;
    voice->held = note.length;
    voice->pan = pan_gains((p.notes & 1) ? p.preset.spread : -p.preset.spread);
    voice->control = 0;
    voice->plain[0] = voice->plain[1] = 0;
    envelope_start(voice->amp, p.preset.amp);
    envelope_start(voice->filter_env, p.preset.filter);
}

void pluck_render(Pluck& p, float* left, float* right, int frames) {
    const PluckPreset& s = p.preset;
    for (PluckVoice& voice : p.voices) {
        if (!envelope_active(voice.amp)) continue;
        PluckVoice v = voice;  // a local copy stays in registers: the stores to the output cannot change it
        const float pulse_dt = v.dt * 1.004f;
        // One frame; the steps are the oscillators' full ones, or their plain ones where
        // neither is near a jump.
        auto frame = [&](int i, auto saw, auto pulse) {
            envelope_next(v.filter_env);
            float raw = s.saw * saw(v.saw, v.dt) + s.pulse * pulse(v.pulse, pulse_dt, PULSE_WIDTH);
            if (s.sine != 0.0f) raw += s.sine * osc_sine(v.sine, v.dt);  // at zero it would add only a zero
            const float x = svf_step(v.filter, v.coefs, raw).low * envelope_next(v.amp) * v.velocity;
            left[i] += x * v.pan.left;
            right[i] += x * v.pan.right;
        };
        for (int i = 0; i < frames && envelope_active(v.amp);) {
            if (v.control == 0) {
                const double octaves = v.tone * s.tone_octaves + s.envelope_octaves * v.filter_env.level;
                svf_tune(v.coefs, v.tuning, s.cutoff_hz * static_cast<float>(exp2_approx(octaves)), s.resonance);
                v.control = CONTROL_FRAMES;
            }
            // First the frames up to the filter's next update in which neither
            // oscillator is near a jump and the key stays down. What is clear now stays
            // clear one frame less after each frame: it is counted again when used up.
            if (v.plain[0] == 0) v.plain[0] = saw_plain_frames(v.saw, v.dt);
            if (v.plain[1] == 0) v.plain[1] = pulse_plain_frames(v.pulse, pulse_dt, PULSE_WIDTH);
            int plain = std::min({frames - i, v.control, v.plain[0], v.plain[1]});
            if (v.held > 0) plain = std::min(plain, v.held - 1);
            const int from = i;
            for (; i < from + plain && envelope_active(v.amp); ++i)
                frame(i, osc_saw_plain, osc_pulse_plain);
            const int done = i - from;
            v.control -= done;
            if (v.held > 0) v.held -= done;
            for (int& clear : v.plain) clear -= done;
            if (i == frames || !envelope_active(v.amp) || v.control == 0) continue;
            // Then one frame with every test.
            if (v.held > 0 && --v.held == 0) {
                envelope_release(v.amp);
                envelope_release(v.filter_env);
            }
            frame(i, osc_saw, osc_pulse);
            --v.control;
            for (int& clear : v.plain) clear = std::max(clear - 1, 0);
            ++i;
        }
        voice = v;
    }
}
