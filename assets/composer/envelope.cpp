#include "assets/composer/envelope.h"

#include "assets/composer/synth_math.h"

namespace {

// An exponential from 1 aimed at -ENVELOPE_FLOOR crosses zero after ln(1001) = 6.9 time
// constants: that is the segment's length.
float segment_coef(float seconds) { return decay_coef(seconds / 6.9f); }

}  // namespace

void envelope_start(Envelope& e, const Adsr& shape) {
    const float attack = shape.attack > 0.0002f ? shape.attack : 0.0002f;  // never a jump
    e.attack_step = 1.0f / (attack * SAMPLE_RATE);
    e.decay_coef = segment_coef(shape.decay);
    // With no sustain the decay is the end of the note, and must reach zero.
    e.decay_target = shape.sustain > 0.0f ? shape.sustain : -ENVELOPE_FLOOR;
    e.release_coef = segment_coef(shape.release);
    e.stage = ENV_ATTACK;
}

void envelope_choke(Envelope& e, float seconds) {
    if (e.stage == ENV_IDLE) return;
    e.release_coef = segment_coef(seconds);
    envelope_glide(e, ENV_RELEASE);
}
