#include "assets/composer/pad.h"

#include <algorithm>
#include <cmath>

#include "assets/composer/noise.h"

namespace {

constexpr Adsr PAD_SHAPE = {0.7f, 1.5f, 0.8f, 1.6f};
constexpr float DETUNE[3] = {-0.11f, 0.12f, 0.02f};  // semitones: left, right, centre
constexpr int CONTROL_FRAMES = 32;
constexpr float LFO_HZ = 0.11f;

}  // namespace

void pad_init(Pad& p) {
    p = {};
    // Free-running oscillators with scattered phases: chord notes never start in phase.
    Noise phases{0x9AD0u};
    for (PadVoice& v : p.voices)
        for (Osc& o : v.osc) o.phase = noise_unit(phases);
}

void pad_note(Pad& p, const Note& note) {
    // A free voice, else the oldest one, which restarts from its current level.
    PadVoice* voice = &p.voices[0];
    for (PadVoice& v : p.voices) {
        if (!envelope_active(v.amp)) {
            voice = &v;
            break;
        }
        if (v.started < voice->started) voice = &v;
    }
    for (int i = 0; i < 3; ++i) {
        voice->dt[i] = note_hz(note.pitch + DETUNE[i]) * INV_SAMPLE_RATE;
        voice->plain[i] = 0;
    }
    voice->velocity = note.velocity;
    voice->held = note.length;
    voice->started = ++p.notes;
    envelope_start(voice->amp, PAD_SHAPE);
}

void pad_set_tone(Pad& p, float tone) { p.tone = tone; }

namespace {

// True once no voice sounds and the filter's ringing is inaudible; then the filter is
// cleared, so the next chord starts from rest.
bool pad_finished(Pad& p) {
    for (const PadVoice& v : p.voices)
        if (envelope_active(v.amp)) return false;
    const float ring = std::fabs(p.filter_left.ic1) + std::fabs(p.filter_left.ic2) + std::fabs(p.filter_right.ic1) +
                       std::fabs(p.filter_right.ic2);
    if (ring >= 1e-6f) return false;
    p.filter_left = {};
    p.filter_right = {};
    return true;
}

}  // namespace

void pad_render(Pad& p, float* left, float* right, int frames) {
    for (int i = 0; i < frames;) {
        if (p.control == 0) {
            if (pad_finished(p)) return;
            const double breath = 0.35 * sine_turns(p.lfo.phase);
            osc_advance(p.lfo, LFO_HZ * CONTROL_FRAMES * INV_SAMPLE_RATE);
            p.coefs = svf_coefs(130.0f * static_cast<float>(exp2_approx(p.tone * 6.2 + breath)), 0.8f);
            p.control = CONTROL_FRAMES;
        }
        // Up to the next control step, one voice at a time, so each keeps its
        // oscillators in registers; the voices still add up in the same order.
        const int run = std::min(p.control, frames - i);
        float l[CONTROL_FRAMES] = {}, r[CONTROL_FRAMES] = {};
        for (PadVoice& voice : p.voices) {
            if (!envelope_active(voice.amp)) continue;
            PadVoice v = voice;  // a local copy lives in registers
            for (int k = 0; k < run && envelope_active(v.amp);) {
                // First the frames in which no saw is near its jump and the key stays
                // down: the plain sums. What is clear now stays clear one frame less
                // after each frame, so it is counted again only when used up.
                int plain = run - k;
                for (int o = 0; o < 3; ++o) {
                    if (v.plain[o] == 0) v.plain[o] = saw_plain_frames(v.osc[o], v.dt[o]);
                    plain = std::min(plain, v.plain[o]);
                }
                if (v.held > 0) plain = std::min(plain, v.held - 1);
                const int from = k;
                for (; k < from + plain && envelope_active(v.amp); ++k) {
                    const float amp = envelope_next(v.amp) * v.velocity;
                    const float centre = osc_saw_plain(v.osc[2], v.dt[2]);
                    l[k] += (osc_saw_plain(v.osc[0], v.dt[0]) + 0.6f * centre) * amp;
                    r[k] += (osc_saw_plain(v.osc[1], v.dt[1]) + 0.6f * centre) * amp;
                }
                if (v.held > 0) v.held -= k - from;
                for (int& clear : v.plain) clear -= k - from;
                if (k == run || !envelope_active(v.amp)) break;
                // Then one frame with every test.
                if (v.held > 0 && --v.held == 0) envelope_release(v.amp);
                const float amp = envelope_next(v.amp) * v.velocity;
                const float centre = osc_saw(v.osc[2], v.dt[2]);
                l[k] += (osc_saw(v.osc[0], v.dt[0]) + 0.6f * centre) * amp;
                r[k] += (osc_saw(v.osc[1], v.dt[1]) + 0.6f * centre) * amp;
                for (int& clear : v.plain) clear = std::max(clear - 1, 0);
                ++k;
            }
            voice = v;
        }
        for (int k = 0; k < run; ++k) {
            left[i + k] += 0.3f * svf_step(p.filter_left, p.coefs, l[k]).low;
            right[i + k] += 0.3f * svf_step(p.filter_right, p.coefs, r[k]).low;
        }
        p.control -= run;
        i += run;
    }
}
