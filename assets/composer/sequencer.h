// Turns the score into what the instruments play: for every part, its notes at their
// frames, and the course of its tone over time.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/composer/note.h"
#include "assets/composer/score.h"

struct Event {
    int64_t frame;
    Note note;
};

// The tone moves from `from` to `to` between two frames.
struct ToneRamp {
    int64_t start, end;
    float from, to;
};

struct Sequence {
    std::vector<Event> events[PART_COUNT];  // by frame
    std::vector<ToneRamp> ramps[PART_COUNT];  // by start
};

// Ends the process with a message if the score is malformed (a pattern that does not
// parse, clips of one part overlapping, a bar without a chord): the score is data
// built into the program, and a broken one must stop the build.
Sequence sequence_score(const Score& score);

// The part's tone at a frame: the ramp that covers it, else the last one before it.
float tone_at(const std::vector<ToneRamp>& ramps, int64_t frame, float fallback);
