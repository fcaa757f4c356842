#include "assets/composer/pluck.h"

namespace {

constexpr int CONTROL_FRAMES = 16;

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
    envelope_start(voice->amp, p.preset.amp);
    envelope_start(voice->filter_env, p.preset.filter);
}

void pluck_render(Pluck& p, float* left, float* right, int frames) {
    const PluckPreset& s = p.preset;
    for (PluckVoice& voice : p.voices) {
        if (!envelope_active(voice.amp)) continue;
        PluckVoice v = voice;  // a local copy stays in registers: the stores to the output cannot change it
        for (int i = 0; i < frames; ++i) {
            if (v.control-- == 0) {
                const double octaves = v.tone * s.tone_octaves + s.envelope_octaves * v.filter_env.level;
                svf_tune(v.coefs, v.tuning, s.cutoff_hz * static_cast<float>(exp2_approx(octaves)), s.resonance);
                v.control = CONTROL_FRAMES - 1;
            }
            if (v.held > 0 && --v.held == 0) {
                envelope_release(v.amp);
                envelope_release(v.filter_env);
            }
            envelope_next(v.filter_env);
            float raw = s.saw * osc_saw(v.saw, v.dt) + s.pulse * osc_pulse(v.pulse, v.dt * 1.004f, 0.3f);
            if (s.sine != 0.0f) raw += s.sine * osc_sine(v.sine, v.dt);  // at zero it would add only a zero
            const float x = svf_step(v.filter, v.coefs, raw).low * envelope_next(v.amp) * v.velocity;
            left[i] += x * v.pan.left;
            right[i] += x * v.pan.right;
            if (!envelope_active(v.amp)) break;
        }
        voice = v;
    }
}
