// ADSR envelope: a straight attack, then exponential decay, sustain and release.
// Decay to silence and release aim a little below zero and stop at exactly zero, so a
// note ends in finite time without a final step. A new attack starts from the level the
// envelope has, so retriggering a sounding voice does not jump.
#pragma once

#include <cstdint>

struct Adsr {
    float attack;   // seconds from 0 to 1
    float decay;    // seconds to settle at the sustain level
    float sustain;  // level
    float release;  // seconds from 1 to silence
};

enum EnvelopeStage : uint8_t { ENV_IDLE, ENV_ATTACK, ENV_DECAY, ENV_RELEASE };

struct Envelope {
    EnvelopeStage stage = ENV_IDLE;
    float level = 0.0f;
    float attack_step = 0.0f;
    float decay_coef = 0.0f;
    float decay_target = 0.0f;
    float release_coef = 0.0f;
    // The running decay or release: both glide from the level towards a target, so
    // the frame's step needs no choice between them.
    float target = 0.0f, coef = 0.0f;
};

constexpr float ENVELOPE_FLOOR = 0.001f;  // the release aims this far below zero

inline void envelope_glide(Envelope& e, EnvelopeStage stage) {
    e.stage = stage;
    e.target = stage == ENV_DECAY ? e.decay_target : -ENVELOPE_FLOOR;
    e.coef = stage == ENV_DECAY ? e.decay_coef : e.release_coef;
}

void envelope_start(Envelope& e, const Adsr& shape);
// Inline, as they are called inside render loops: a call there would force the
// voice's state out of registers on every frame.
inline void envelope_release(Envelope& e) {
    if (e.stage != ENV_IDLE) envelope_glide(e, ENV_RELEASE);
}
// A slide: no new attack, but a releasing note comes back to its decay.
inline void envelope_legato(Envelope& e) {
    if (e.stage == ENV_RELEASE) envelope_glide(e, ENV_DECAY);
}
// Ends the note quickly (a closed hi-hat chokes the open one).
void envelope_choke(Envelope& e, float seconds);

inline bool envelope_active(const Envelope& e) { return e.stage != ENV_IDLE; }

inline float envelope_next(Envelope& e) {
    if (e.stage == ENV_IDLE) return 0.0f;
    if (e.stage == ENV_ATTACK) {
        e.level += e.attack_step;
        if (e.level >= 1.0f) {
            e.level = 1.0f;
            envelope_glide(e, ENV_DECAY);
        }
        return e.level;
    }
    e.level = e.target + (e.level - e.target) * e.coef;
    if (e.level <= 0.0f) {
        e.level = 0.0f;
        e.stage = ENV_IDLE;
    }
    return e.level;
}
