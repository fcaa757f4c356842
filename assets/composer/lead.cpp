/*
 * Plays one note at a time and adds it to the caller's stereo buffers. lead_init clears the voice
 * and must come first; lead_note then sets targets and envelopes, and lead_render runs the frames.
 * Pitch, vibrato and cutoff move only once per CONTROL_FRAMES, while envelopes, oscillators and
 * filters step every frame.
 */
#include "assets/composer/lead.h"

#include "assets/composer/noise.h"

namespace {

constexpr int CONTROL_FRAMES = 16;
constexpr float VIBRATO_HZ = 5.3f;
constexpr int VIBRATO_DELAY = SAMPLE_RATE / 4;  // a held note starts to sing after 250 ms

void lead_update(Lead& l) {
    const LeadPreset& p = l.preset;
    l.pitch = l.target + (l.pitch - l.target) * l.glide_coef;
    float depth = 0.0f;
    if (l.age > VIBRATO_DELAY) depth = p.vibrato * clampf((l.age - VIBRATO_DELAY) / (0.4f * SAMPLE_RATE), 0.0f, 1.0f);
    const float vibrato = depth * sine_turns(l.vibrato_lfo.phase);
    osc_advance(l.vibrato_lfo, VIBRATO_HZ * CONTROL_FRAMES * INV_SAMPLE_RATE);
    for (int i = 0; i < LEAD_SAWS; ++i) {
        // For i from 0 to 4 this gives -1, -0.5, 0, 0.5 and 1 times detune, so saw 2 is the centre
        // one that the sub follows.
        const float offset = p.detune * (static_cast<float>(i) - 2.0f) * 0.5f;
        l.dt[i] = note_hz(l.pitch + vibrato + offset) * INV_SAMPLE_RATE;
    }
    l.sub_dt = 0.5f * l.dt[2];
    const double octaves = l.tone * p.tone_octaves + p.envelope_octaves * l.filter_env.level;
    svf_tune(l.coefs, l.tuning, p.cutoff_hz * static_cast<float>(exp2_approx(octaves)), p.resonance);
}

}  // namespace

void lead_init(Lead& l, const LeadPreset& preset) {
    l = {};
    l.preset = preset;
    // The coefficient is applied once per CONTROL_FRAMES, not every frame, so the time is divided
    // by the same number.
    l.glide_coef = decay_coef(preset.glide_seconds / CONTROL_FRAMES);
    Noise phases{0x1EADu};
    for (int i = 0; i < LEAD_SAWS; ++i) {
        l.saws[i].phase = noise_unit(phases);
        l.pans[i] = pan_gains(preset.width * (static_cast<float>(i) - 2.0f) * 0.5f);
    }
}

void lead_note(Lead& l, const Note& note) {
    l.target = note.pitch;
    l.held = note.length;
    l.tone = note.tone;
    if (note.slide && envelope_active(l.amp)) {
        envelope_legato(l.amp);
        envelope_legato(l.filter_env);
        return;
    }
    // Must be tested before envelope_start, which makes the envelope active.
    if (!envelope_active(l.amp)) l.pitch = note.pitch;  // from silence: no glide
    else l.pitch = note.pitch - 0.25f * (note.pitch - l.pitch);  // a hint of the old pitch
    l.velocity = note.velocity;
    l.age = 0;
    l.control = 0;
    envelope_start(l.amp, l.preset.amp);
    envelope_start(l.filter_env, l.preset.filter);
}

void lead_render(Lead& lead, float* left, float* right, int frames) {
    if (!envelope_active(lead.amp)) return;
    Lead l = lead;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        // lead_note zeroes the counter, so a new attack gets fresh settings on its first frame; a
        // slide waits for the next update.
        if (l.control-- == 0) {
            lead_update(l);
            l.control = CONTROL_FRAMES - 1;
        }
        ++l.age;
        // A length of 0 never counts down, so it triggers no release here.
        if (l.held > 0 && --l.held == 0) {
            envelope_release(l.amp);
            envelope_release(l.filter_env);
        }
        envelope_next(l.filter_env);
        const float sub = l.preset.sub * osc_pulse(l.sub, l.sub_dt, 0.5f);
        float sl = sub, sr = sub;
        for (int s = 0; s < LEAD_SAWS; ++s) {
            const float v = osc_saw(l.saws[s], l.dt[s]);
            sl += v * l.pans[s].left;
            sr += v * l.pans[s].right;
        }
        const float amp = envelope_next(l.amp) * l.velocity * 0.25f;
        left[i] += svf_step(l.filter_left, l.coefs, sl).low * amp;
        right[i] += svf_step(l.filter_right, l.coefs, sr).low * amp;
        if (!envelope_active(l.amp)) break;
    }
    lead = l;
}
