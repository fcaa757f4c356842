// What the score hands an instrument: one note.
#pragma once

struct Note {
    float pitch = 60.0f;    // MIDI note number
    float velocity = 1.0f;  // 0 .. 1
    float tone = 0.5f;      // brightness the arrangement asks for, 0 .. 1
    int length = 0;         // frames the key is held; one-shot drums ignore it
    bool accent = false;    // marked for emphasis in the score
    bool slide = false;     // glide from the sounding note without a new attack
};
