#include "assets/composer/harmony.h"

// Voicings in the octave below A4, led so that the pad's voices move by small steps.
const Chord CHORD_AM = {33, {57, 60, 64, 69}, false};  // A1 | A3 C4 E4 A4
const Chord CHORD_C = {36, {55, 60, 64, 67}, false};   // C2 | G3 C4 E4 G4
const Chord CHORD_DM = {38, {57, 62, 65, 69}, false};  // D2 | A3 D4 F4 A4
const Chord CHORD_E = {28, {56, 59, 64, 68}, true};    // E1 | G#3 B3 E4 G#4
const Chord CHORD_EM = {28, {55, 59, 64, 67}, false};  // E1 | G3 B3 E4 G4
const Chord CHORD_F = {29, {57, 60, 65, 69}, false};   // F1 | A3 C4 F4 A4
const Chord CHORD_G = {31, {55, 59, 62, 67}, false};   // G1 | G3 B3 D4 G4

namespace {

bool in_scale(int note, bool leading_tone) {
    // A natural minor: A B C D E F G; with the leading tone, G# instead of G.
    static const bool natural[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    const int pc = ((note % 12) + 12) % 12;
    if (leading_tone && pc == 7) return false;
    if (leading_tone && pc == 8) return true;
    return natural[pc];
}

}  // namespace

int scale_note(const Chord& chord, int steps) {
    int note = chord.root;
    for (int i = 0; i < steps; ++i) {
        do ++note;
        while (!in_scale(note, chord.leading_tone));
    }
    return note;
}
