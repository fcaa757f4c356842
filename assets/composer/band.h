// The band: every part of the soundtrack and the instrument that plays it.
#pragma once

#include <cstdint>

#include "assets/composer/bass.h"
#include "assets/composer/drums.h"
#include "assets/composer/lead.h"
#include "assets/composer/note.h"
#include "assets/composer/pad.h"
#include "assets/composer/pluck.h"
#include "assets/composer/riser.h"

enum Part : uint8_t {
    PART_KICK,
    PART_BOOM,  // the low hit that marks accents where the kick is silent
    PART_SNARE,
    PART_CLAP,
    PART_CLOSED_HAT,
    PART_OPEN_HAT,
    PART_CRASH,
    PART_BASS,
    PART_ACID,
    PART_PAD,
    PART_ARP,
    PART_BELL,
    PART_LEAD,
    PART_COUNTER,  // a second lead voice under the first
    PART_RISER,
    PART_FALLER,
    PART_COUNT
};

extern const char* const part_names[PART_COUNT];

struct Band {
    Kick kick, boom;
    Snare snare;
    Clap clap;
    Hat closed_hat, open_hat;
    Crash crash;
    Bass bass, acid;
    Pad pad;
    Pluck arp, bell;
    Lead lead, counter;
    Riser riser, faller;
};

void band_init(Band& band);
void band_note(Band& band, Part part, const Note& note);
// Parts that follow the arrangement's tone continuously (the pad's filter) take it here.
void band_set_tone(Band& band, Part part, float tone);
// False while the part is silent until its next note.
bool band_sounding(const Band& band, Part part);
// Adds the part's next frames to left and right.
void band_render(Band& band, Part part, float* left, float* right, int frames);
