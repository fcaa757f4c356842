// The score as data: how each part plays (style), which chords sound when, and the
// arrangement, a list of clips that place a pattern on a part for some bars.
#pragma once

#include <cstddef>

#include "assets/composer/band.h"
#include "assets/composer/harmony.h"

enum PitchMode : uint8_t {
    PITCH_NONE,        // drums and sweeps
    PITCH_SCALE,       // numbers are scale steps above the chord's root
    PITCH_CHORD_TONE,  // numbers pick a tone of the chord's voicing, 4 and up an octave higher
    PITCH_CHORD,       // every hit sounds the whole chord
    PITCH_MELODY,      // the pattern names its notes
};

struct PartStyle {
    PitchMode pitch;
    float gate;      // share of the written length the key is held
    float swing;     // share of a step the off-sixteenths come late
    int transpose;   // semitones
    bool ties;       // the same notes struck again right where they end are held on
    float humanise;  // random velocity spread
};

struct ClipSettings {
    float level = 1.0f;      // velocity scale at the clip's start ...
    float level_to = -1.0f;  // ... and at its end (negative: the same)
    float tone = 0.5f;
    float tone_to = -1.0f;
    int transpose = 0;
    int offset = 0;  // the pattern bar the clip starts on
};

struct Clip {
    Part part;
    int bar;   // first bar
    int bars;  // length
    const char* pattern;
    ClipSettings settings = {};
};

struct ChordClip {
    int bar, bars;
    const Progression* progression;  // repeats every 8 bars from the clip's start
};

struct Score {
    const PartStyle* styles;  // PART_COUNT of them
    const Clip* clips;
    size_t clip_count;
    const ChordClip* chords;
    size_t chord_count;
};

const Score& soundtrack_score();
