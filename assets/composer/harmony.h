// Chords of the soundtrack's key, A minor, and progressions of one chord a bar.
#pragma once

struct Chord {
    int root;      // MIDI note of the bass root
    int tones[4];  // the pad's voicing, low to high
    bool leading_tone;  // the major chord on E: its scale raises G to G#
};

// The note `steps` steps of the chord's scale above its root (7 steps: an octave).
int scale_note(const Chord& chord, int steps);

// One chord per bar, eight bars.
struct Progression {
    const Chord* bars[8];
};

extern const Chord CHORD_AM, CHORD_C, CHORD_DM, CHORD_E, CHORD_EM, CHORD_F, CHORD_G;
