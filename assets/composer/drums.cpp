/*
 * Synthesises each drum sample by sample and adds it to the caller's left and right buffers. An
 * init call resets the drum's whole state, seeds its noise and prepares its filters, so it comes
 * before any note. A note call only starts envelopes and stores levels; the render calls then
 * advance oscillators, noise and filters, carrying their state from one block to the next.
 * Rendering is skipped while the envelopes are idle, so a silent drum's oscillators and filters
 * stand still until the next hit.
 */
#include "assets/composer/drums.h"

// ---- kick -----------------------------------------------------------------------

void kick_init(Kick& k, const KickPreset& preset) {
    k = {};
    k.preset = preset;
    k.beater_coef = one_pole_coef(2500.0f);
    // A hit of 1 leaves the clipper as soft_clip(drive); this factor brings it back to 1, so drive
    // changes the saturation and not the peak of the body.
    k.drive_norm = 1.0f / soft_clip(preset.drive);
    k.voices[0].noise.state = 0x1234567u;
    k.voices[1].noise.state = 0x7654321u;
}

void kick_note(Kick& k, const Note& note) {
    KickVoice& v = k.voices[k.next];
    // Flips between 0 and 1, so a third quick hit takes the first voice again even if it still
    // rings.
    k.next ^= 1;
    v.osc.phase = 0.0f;  // the body starts at a zero crossing, on the beat
    v.hz = k.preset.start_hz;
    v.sweep_coef = decay_coef(k.preset.sweep_seconds);
    // An envelope attacks from its current level, so the level is cleared to let the reused voice
    // rise from silence along with its restarted phase.
    v.body.level = 0.0f;
    envelope_start(v.body, {k.preset.attack, k.preset.decay, 0.0f, 0.05f});
    v.beater.level = 0.0f;
    envelope_start(v.beater, {0.0003f, 0.012f, 0.0f, 0.01f});
    v.gain = note.velocity;
}

void kick_render(Kick& k, float* left, float* right, int frames) {
    // The settings and each voice in locals, which the stores to the output cannot change.
    const float end_hz = k.preset.end_hz, click = k.preset.click, drive = k.preset.drive;
    const float beater_coef = k.beater_coef, drive_norm = k.drive_norm;
    for (KickVoice& voice : k.voices) {
        if (!envelope_active(voice.body)) continue;
        KickVoice v = voice;
        for (int i = 0; i < frames; ++i) {
            // The distance to end_hz shrinks by the same factor each frame: from 200 Hz towards
            // 50, it is at about 105 after one sweep_seconds.
            v.hz = end_hz + (v.hz - end_hz) * v.sweep_coef;
            float hit = osc_sine(v.osc, v.hz * INV_SAMPLE_RATE) * envelope_next(v.body);
            // Without a click (the boom) the beater would add only zeros: its noise and
            // filter are never heard, so they are not run.
            if (click != 0.0f)
                hit += one_pole_highpass(v.beater_filter, noise_next(v.noise), beater_coef) * envelope_next(v.beater) *
                       click;
            const float x = soft_clip(hit * drive) * drive_norm * v.gain;
            left[i] += x;
            right[i] += x;
            // The body alone decides how long a voice lives; the beater is heard only while it
            // lasts.
            if (!envelope_active(v.body)) break;
        }
        voice = v;
    }
}

// ---- snare ----------------------------------------------------------------------

void snare_init(Snare& s) {
    s = {};
    s.noise.state = 0xBADC0DEu;
    s.rattle_coefs = svf_coefs(3800.0f, 0.6f);
}

void snare_note(Snare& s, const Note& note) {
    // The two body tones start at 256.5 and about 452 Hz and fall together to 190 and 335. Their
    // phases are left alone, so a quick repeat does not break the waveform.
    s.body_bend = 1.35f;
    s.sweep_coef = decay_coef(0.02);
    envelope_start(s.body, {0.0005f, 0.16f, 0.0f, 0.02f});
    envelope_start(s.rattle, {0.0005f, 0.16f + 0.16f * note.tone, 0.0f, 0.02f});
    s.gain = note.velocity;
    s.rattle_level = 0.7f + 0.5f * note.tone;
}

void snare_render(Snare& snare, float* left, float* right, int frames) {
    // Both have to be idle: at tone 1 the rattle decays over 0.32 s, twice as long as the body.
    if (!envelope_active(snare.rattle) && !envelope_active(snare.body)) return;
    Snare s = snare;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        s.body_bend = 1.0f + (s.body_bend - 1.0f) * s.sweep_coef;
        const float body = (0.7f * osc_sine(s.body_low, 190.0f * s.body_bend * INV_SAMPLE_RATE) +
                            0.35f * osc_sine(s.body_high, 335.0f * s.body_bend * INV_SAMPLE_RATE)) *
                           envelope_next(s.body);
        const SvfOut f = svf_step(s.rattle_filter, s.rattle_coefs, noise_next(s.noise));
        const float rattle = (f.high + 0.8f * f.band) * envelope_next(s.rattle) * s.rattle_level;
        // Velocity is applied after the clipper, so a soft hit is quieter but just as saturated.
        const float x = soft_clip(1.2f * (body + rattle)) * s.gain;
        left[i] += x;
        right[i] += x;
    }
    snare = s;
}

// ---- clap -----------------------------------------------------------------------

namespace {

constexpr int CLAP_BURST_FRAMES = 441;  // 10 ms between the bursts
constexpr Adsr CLAP_BURST = {0.0004f, 0.03f, 0.0f, 0.01f};

}  // namespace

void clap_init(Clap& c) {
    c = {};
    c.noise_common.state = 0xC1A9u;
    c.noise_left.state = 0x51DEu;
    c.noise_right.state = 0xFACEu;
    c.coefs = svf_coefs(1250.0f, 1.4f);
    // Far past the last trigger at 3 x 441 = 1323, so nothing fires before clap_note sets the age
    // to 0.
    c.age = 1 << 30;
}

void clap_note(Clap& c, const Note& note) {
    c.age = 0;
    c.gain = note.velocity;
    envelope_start(c.bursts, CLAP_BURST);
    // A tail left from the previous clap fades out under the new bursts.
    envelope_release(c.tail);
}

void clap_render(Clap& clap, float* left, float* right, int frames) {
    // The age advances only while something sounds, so the bursts must last until the tail starts.
    // The last one begins at frame 882 and decays over 30 ms, well beyond the 441 frames still to
    // go.
    if (!envelope_active(clap.bursts) && !envelope_active(clap.tail)) return;
    Clap c = clap;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        ++c.age;
        if (c.age == CLAP_BURST_FRAMES || c.age == 2 * CLAP_BURST_FRAMES) envelope_start(c.bursts, CLAP_BURST);
        if (c.age == 3 * CLAP_BURST_FRAMES) envelope_start(c.tail, {0.0005f, 0.32f, 0.0f, 0.02f});
        const float amp = envelope_next(c.bursts) + 0.8f * envelope_next(c.tail);
        const float common = noise_next(c.noise_common);
        // The shared noise holds the clap together in the middle, while each side's own noise
        // gives it width.
        const float l = svf_step(c.filter_left, c.coefs, 0.6f * common + 0.4f * noise_next(c.noise_left)).band;
        const float r = svf_step(c.filter_right, c.coefs, 0.6f * common + 0.4f * noise_next(c.noise_right)).band;
        left[i] += 2.2f * l * amp * c.gain;
        right[i] += 2.2f * r * amp * c.gain;
    }
    clap = c;
}

// ---- cymbals --------------------------------------------------------------------

void metal_init(Metal& m, float base_hz, uint32_t seed) {
    // Ratios of a classic analogue cymbal circuit.
    constexpr float ratios[6] = {1.0f, 1.4826f, 1.8003f, 2.5460f, 2.6303f, 3.8967f};
    m = {};
    // The starting phases come from a separate generator, so the six squares do not all begin in
    // step.
    Noise phases{seed ^ 0x5A5A5A5Au};
    for (int i = 0; i < 6; ++i) {
        m.dt[i] = base_hz * ratios[i] * INV_SAMPLE_RATE;
        m.partials[i].phase = noise_unit(phases);
    }
    m.noise.state = seed;
}

void hat_init(Hat& h, const HatPreset& preset, uint32_t seed) {
    h = {};
    h.preset = preset;
    metal_init(h.metal, 410.0f, seed);
    h.highpass_coefs = biquad_highpass(preset.highpass_hz, 0.7f);
    h.presence_coefs = biquad_peak(10500.0f, 1.0f, 4.0f);
}

void hat_note(Hat& h, const Note& note) {
    // Tone scales the decay from 0.8 to 1.2 times the preset: 0.05 s becomes 0.04 or 0.06.
    envelope_start(h.amp, {0.0003f, h.preset.decay * (0.8f + 0.4f * note.tone), 0.0f, 0.01f});
    h.gain = note.velocity;
}

void hat_choke(Hat& h) { envelope_choke(h.amp, 0.015f); }

void hat_render(Hat& hat, float* left, float* right, int frames) {
    if (!envelope_active(hat.amp)) return;
    Hat h = hat;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        float x = metal_next(h.metal, h.preset.noise_mix);
        // The same highpass runs twice, each pass with its own state, for a steeper slope than one
        // biquad gives.
        x = biquad_step(h.highpass_2, h.highpass_coefs, biquad_step(h.highpass_1, h.highpass_coefs, x));
        x = biquad_step(h.presence, h.presence_coefs, x) * envelope_next(h.amp) * h.gain;
        left[i] += x;
        right[i] += x;
        if (!envelope_active(h.amp)) break;
    }
    hat = h;
}

void crash_init(Crash& c) {
    c = {};
    // Different base pitches and seeds keep the two sides from matching, which makes the crash
    // wide.
    metal_init(c.metal_left, 530.0f, 0xC4A5u);
    metal_init(c.metal_right, 547.0f, 0x5A4Cu);
    c.highpass_coefs = biquad_highpass(3800.0f, 0.6f);
    c.shelf_coefs = biquad_high_shelf(9000.0f, -4.0f);
}

void crash_note(Crash& c, const Note& note) {
    envelope_start(c.amp, {0.0015f, 0.8f + 0.8f * note.tone, 0.0f, 0.05f});
    c.gain = note.velocity;
}

void crash_render(Crash& crash, float* left, float* right, int frames) {
    if (!envelope_active(crash.amp)) return;
    Crash c = crash;  // a local copy stays in registers: the stores to the output cannot change it
    for (int i = 0; i < frames; ++i) {
        const float amp = envelope_next(c.amp) * c.gain;
        const float l = biquad_step(c.highpass_left, c.highpass_coefs, metal_next(c.metal_left, 0.65f));
        const float r = biquad_step(c.highpass_right, c.highpass_coefs, metal_next(c.metal_right, 0.65f));
        left[i] += biquad_step(c.shelf_left, c.shelf_coefs, l) * amp;
        right[i] += biquad_step(c.shelf_right, c.shelf_coefs, r) * amp;
        // Output is only ever added, so leaving early keeps the rest of the block as it was.
        if (!envelope_active(c.amp)) break;
    }
    crash = c;
}
