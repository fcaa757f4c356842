// The score's notation. A pattern is a text of sixteenth-note steps, any number of
// bars long. Spaces and '|' only help the eye.
//
// Step patterns (drums, chords, arpeggios, bass lines), one character a step:
//   .      rest
//   -      hold the previous note one more step
//   x X o  a hit: normal, accented, soft
//   0-9    a hit on a number: a chord tone for arpeggios, scale steps above the
//          chord's root for bass lines
//   prefixes on a hit: ! accent, ? soft, ~ slide into it from the previous note
//
// Melodies, one word a step: a note name with octave (A4, C#5, Bb3), "." or "-", and
// the same prefixes (~G5, !A5).
#pragma once

#include <string>
#include <vector>

constexpr int NO_VALUE = -1000;  // a hit without a number

struct Hit {
    int step = 0;    // from the pattern's start
    int steps = 1;   // length with its holds
    float velocity = 0.8f;
    bool accent = false;
    bool slide = false;
    int value = NO_VALUE;  // the number, or the MIDI note of a melody
};

struct Pattern {
    std::vector<Hit> hits;
    int steps = 0;  // a whole number of bars
};

// False with the reason in error when the text is not a pattern of whole bars.
bool parse_steps(const char* text, Pattern* out, std::string* error);
bool parse_melody(const char* text, Pattern* out, std::string* error);
