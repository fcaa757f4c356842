// The soundtrack: 140 BPM in A minor, eight-bar sections. Its arrangement follows the
// pictures it plays under: every change of scene is a change in the music, every
// eight beats the cymbal (or, where the drums rest, a low boom) marks the period on
// which the scenes' lamps pulse. Bar 0 starts a beat before the file (see timing.h).
//
//   bars    section  music
//   0-7     0        out of silence: pad and arpeggio open up, a soft kick, a riser
//   8-15    1        the groove starts: kick, clap, off-beat hats and bass
//   16-31   2-3      full drums, rolling bass, arpeggio; the hook from bar 24
//   32-47   4-5      acid: a sliding resonant line over new chords, snare ghosts
//   48-63   6-7      the main theme; the second hook with its lower voice
//   64-79   8-9      quiet: pad, bells, booms, the hook softly; a build from bar 76
//   80-95   10-11    the drop, changing every four bars, then the second hook
//   96-103  12       acid again under a rising sweep
//   104-111 13       finale: everything, the hook doubled an octave down
//   112-    14       the last chord rings out under the fade
#include "assets/composer/score.h"

namespace {

// ---- styles ---------------------------------------------------------------------

constexpr PartStyle STYLES[PART_COUNT] = {
    /* kick       */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.0f},
    /* boom       */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.0f},
    /* snare      */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.06f},
    /* clap       */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.04f},
    /* closed hat */ {PITCH_NONE, 1.0f, 0.14f, 0, false, 0.12f},
    /* open hat   */ {PITCH_NONE, 1.0f, 0.14f, 0, false, 0.06f},
    /* crash      */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.0f},
    /* bass       */ {PITCH_SCALE, 0.7f, 0.0f, 0, false, 0.0f},
    /* acid       */ {PITCH_SCALE, 0.55f, 0.0f, 12, false, 0.0f},
    /* pad        */ {PITCH_CHORD, 1.0f, 0.0f, 0, true, 0.0f},
    /* arp        */ {PITCH_CHORD_TONE, 0.5f, 0.0f, 12, false, 0.08f},
    /* bell       */ {PITCH_CHORD_TONE, 0.9f, 0.0f, 12, false, 0.05f},
    /* lead       */ {PITCH_MELODY, 1.0f, 0.0f, 0, false, 0.0f},
    /* counter    */ {PITCH_MELODY, 1.0f, 0.0f, 0, false, 0.0f},
    /* riser      */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.0f},
    /* faller     */ {PITCH_NONE, 1.0f, 0.0f, 0, false, 0.0f},
};

// ---- chords ---------------------------------------------------------------------

const Progression MAIN = {{&CHORD_AM, &CHORD_AM, &CHORD_F, &CHORD_F, &CHORD_C, &CHORD_C, &CHORD_G, &CHORD_G}};
const Progression ACID = {{&CHORD_F, &CHORD_F, &CHORD_G, &CHORD_G, &CHORD_EM, &CHORD_EM, &CHORD_AM, &CHORD_AM}};
const Progression QUIET = {{&CHORD_F, &CHORD_F, &CHORD_G, &CHORD_G, &CHORD_AM, &CHORD_AM, &CHORD_EM, &CHORD_EM}};
const Progression BUILD = {{&CHORD_F, &CHORD_F, &CHORD_G, &CHORD_G, &CHORD_F, &CHORD_G, &CHORD_E, &CHORD_E}};
const Progression TURN = {{&CHORD_F, &CHORD_F, &CHORD_G, &CHORD_G, &CHORD_EM, &CHORD_EM, &CHORD_E, &CHORD_E}};
const Progression LAST = {{&CHORD_AM, &CHORD_AM, &CHORD_AM, &CHORD_AM, &CHORD_AM, &CHORD_AM, &CHORD_AM, &CHORD_AM}};

constexpr ChordClip CHORDS[] = {
    {0, 32, &MAIN}, {32, 16, &ACID}, {48, 16, &MAIN},  {64, 8, &QUIET}, {72, 8, &BUILD},
    {80, 16, &MAIN}, {96, 8, &TURN},  {104, 8, &MAIN}, {112, 8, &LAST},
};

// ---- drums ----------------------------------------------------------------------

// Kicks stay on the beat; the accent falls on the first beat of every eight.
constexpr const char* KICK_FOUR = "X...x...x...x... x...x...x...x...";
constexpr const char* KICK_BREATH = "X...x...x...x... x...x...x.......";  // the last beat held back
constexpr const char* KICK_QUARTERS = "x...x...x...x...";
constexpr const char* KICK_ONE = "X............... ................";
constexpr const char* BOOM_EIGHT = "x............................... ";  // every eight beats
constexpr const char* CRASH_EIGHT = "X............................... ";
constexpr const char* CRASH_ONE = "X............... ";

constexpr const char* CLAP_BACK = "....x.......x...";
constexpr const char* SNARE_GHOSTS = "....x.....o.x..o ....x..o....x.o.";
constexpr const char* SNARE_FILL = "....x.......x... ....x.......?x?xxx";
constexpr const char* SNARE_ROLL_1 = "x...x...x.x.xxxx";
constexpr const char* SNARE_ROLL_4 = "x.......x....... x...x...x...x... x.x.x.x.x.x.x.x. xxxxxxxxxxxxxxxx";

constexpr const char* HAT_EIGHTS = "o.X.o.X.o.X.o.X.";
constexpr const char* HAT_SIXTEENTHS = "ooxoooxoooxoooxo";
constexpr const char* HAT_AROUND_OPEN = "oo.ooo.ooo.ooo.o";  // leaves the off-beats to the open hat
constexpr const char* HAT_TICKS = "x.ox.oxox.ox.oxo";
constexpr const char* OPEN_OFFBEATS = "..x...x...x...x.";

// ---- bass -----------------------------------------------------------------------

constexpr const char* BASS_OFFBEAT = "..0-..0-..0-..0-";
constexpr const char* BASS_ROLL = ".000.000.000.000";
constexpr const char* BASS_OCTAVES = ".070.070.070.077";
constexpr const char* BASS_GALLOP = ".007.007.007.074";
constexpr const char* BASS_HALVES = "0-------0-------";
constexpr const char* BASS_LONG = "0--------------- ---------------.";

constexpr const char* ACID_A = "0070 !0.~42 00!7. ~970. | 0.0!5 .0~7. 0!2.0 ~4.7-";
constexpr const char* ACID_B = "0!07~0 0.4~7 !0.02 ~47.0 | 0.!70 ~20.4 0!0~70 .2~40";

// ---- chords and arpeggios -------------------------------------------------------

constexpr const char* PAD_HOLD = "x---------------";
constexpr const char* PAD_FROM_TWO = "....x-----------";  // the file starts on the second beat
constexpr const char* ARP_A = "0124 2104 0124 5421";
constexpr const char* ARP_B = "4021 4021 5021 6021";
constexpr const char* ARP_C = "0.4. 2.5. 1.6. 2.4.";
constexpr const char* ARP_BUILD = "0124 0124 1245 2456";
constexpr const char* BELLS = "0---2---1---4--- 2---5---4---6---";

// ---- melodies (A minor over Am | F | C | G, two bars each) ----------------------

constexpr const char* HOOK_A =
    "A5 - - ~G5 - - ~E5 - - - D5 - ~E5 - - - | C5 - - ~D5 - - ~E5 - - - - - - - . . | "
    "A5 - - ~G5 - - ~F5 - - - E5 - ~F5 - - - | C5 - - ~D5 - - ~C5 - - - - - - - . . | "
    "G5 - - ~E5 - - ~C5 - - - D5 - ~E5 - - - | G5 - - ~A5 - - ~G5 - - - - - - - . . | "
    "D6 - - ~B5 - - ~G5 - - - A5 - ~B5 - - - | D6 - - ~C6 - - ~B5 - - - G5 - - - . .";
constexpr const char* HOOK_B =
    "E5 - . E5 - . A5 - . G5 - . E5 - ~D5 - | E5 - - - - - - - . . . . C5 - ~D5 - | "
    "F5 - . F5 - . A5 - . G5 - . F5 - ~E5 - | F5 - - - - - - - . . . . C5 - ~D5 - | "
    "E5 - . E5 - . G5 - . C6 - . B5 - ~G5 - | E5 - - - - - - - . . . . C5 - ~D5 - | "
    "D5 - . D5 - . G5 - . B5 - . D6 - ~B5 - | C6 - - - ~B5 - - - ~A5 - - - ~G5 - - -";
constexpr const char* HOOK_QUIET =  // over F | G
    "A4 - - - - - - - ~G4 - - - ~F4 - - - | E4 - - - - - - - - - - - C4 - - - | "
    "D4 - - - - - - - ~E4 - - - ~G4 - - - | B4 - - - - - - - - - - - - - . .";
constexpr const char* LAST_NOTE = "A4 - - - - - - - - - - - - - - - | - - - - - - - - - - - - - - - .";

// ---- sweeps ---------------------------------------------------------------------

constexpr const char* SWEEP_2 = "x--------------- ---------------.";
constexpr const char* SWEEP_4 = "x--------------- ---------------- ---------------- ---------------.";

// ---- the arrangement ------------------------------------------------------------

constexpr Clip CLIPS[] = {
    // 0: out of silence under the fade-in.
    {PART_PAD, 0, 1, PAD_FROM_TWO, {.level = 0.9f, .tone = 0.0f, .tone_to = 0.06f}},
    {PART_PAD, 1, 7, PAD_HOLD, {.level = 0.9f, .tone = 0.06f, .tone_to = 0.5f}},
    {PART_ARP, 2, 6, ARP_A, {.level = 0.5f, .level_to = 0.8f, .tone = 0.0f, .tone_to = 0.45f}},
    {PART_BOOM, 2, 6, BOOM_EIGHT, {.level = 0.55f, .level_to = 0.85f}},
    {PART_KICK, 4, 4, KICK_QUARTERS, {.level = 0.45f, .level_to = 0.8f}},
    {PART_RISER, 4, 4, SWEEP_4, {.level = 0.8f}},
    {PART_CLOSED_HAT, 6, 2, HAT_EIGHTS, {.level = 0.4f, .level_to = 0.8f}},
    {PART_SNARE, 7, 1, SNARE_ROLL_1, {.level = 0.3f, .level_to = 0.85f, .tone = 0.2f}},

    // 1: the groove.
    {PART_KICK, 8, 8, KICK_FOUR},
    {PART_CRASH, 8, 8, CRASH_EIGHT, {.tone = 0.6f}},
    {PART_FALLER, 8, 2, SWEEP_2, {.level = 0.6f}},
    {PART_CLAP, 8, 8, CLAP_BACK},
    {PART_CLOSED_HAT, 8, 8, HAT_EIGHTS},
    {PART_BASS, 8, 8, BASS_OFFBEAT, {.tone = 0.3f, .tone_to = 0.45f}},
    {PART_PAD, 8, 8, PAD_HOLD, {.level = 0.7f, .tone = 0.45f}},
    {PART_SNARE, 14, 2, SNARE_FILL, {.level = 0.8f}},

    // 2 and 3: full drums, rolling bass, arpeggio, then the hook.
    {PART_KICK, 16, 16, KICK_FOUR},
    {PART_CRASH, 16, 16, CRASH_EIGHT, {.tone = 0.7f}},
    {PART_CLAP, 16, 16, CLAP_BACK},
    {PART_CLOSED_HAT, 16, 16, HAT_AROUND_OPEN},
    {PART_OPEN_HAT, 16, 16, OPEN_OFFBEATS},
    {PART_BASS, 16, 16, BASS_ROLL, {.tone = 0.4f, .tone_to = 0.55f}},
    {PART_PAD, 16, 16, PAD_HOLD, {.level = 0.6f, .tone = 0.5f, .tone_to = 0.6f}},
    {PART_ARP, 16, 8, ARP_B, {.level = 0.7f, .tone = 0.3f, .tone_to = 0.6f}},
    {PART_ARP, 24, 8, ARP_A, {.level = 0.6f, .tone = 0.5f}},
    {PART_LEAD, 24, 8, HOOK_A, {.level = 0.85f, .tone = 0.55f}},
    {PART_RISER, 30, 2, SWEEP_2, {.level = 0.7f}},
    {PART_SNARE, 31, 1, SNARE_ROLL_1, {.level = 0.4f, .level_to = 0.9f, .tone = 0.3f}},

    // 4 and 5: acid.
    {PART_KICK, 32, 16, KICK_FOUR},
    {PART_CRASH, 32, 16, CRASH_EIGHT, {.tone = 0.5f}},
    {PART_FALLER, 32, 2, SWEEP_2, {.level = 0.5f}},
    {PART_SNARE, 32, 14, SNARE_GHOSTS, {.level = 0.8f, .tone = 0.4f}},
    {PART_CLOSED_HAT, 32, 16, HAT_TICKS},
    {PART_ACID, 32, 16, ACID_A, {.level = 0.9f, .tone = 0.1f, .tone_to = 0.85f}},
    {PART_PAD, 32, 16, PAD_HOLD, {.level = 0.45f, .tone = 0.25f, .tone_to = 0.45f}},
    {PART_CLAP, 40, 6, CLAP_BACK, {.level = 0.8f}},
    {PART_OPEN_HAT, 40, 8, OPEN_OFFBEATS, {.level = 0.8f}},
    {PART_ARP, 40, 8, ARP_C, {.level = 0.55f, .tone = 0.3f, .tone_to = 0.6f}},
    {PART_RISER, 46, 2, SWEEP_2, {.level = 0.7f}},
    {PART_SNARE, 46, 2, SNARE_FILL, {.level = 0.9f, .tone = 0.5f}},

    // 6 and 7: the main theme, then the second hook with its lower voice.
    {PART_KICK, 48, 8, KICK_FOUR},
    {PART_KICK, 56, 8, KICK_BREATH},
    {PART_CRASH, 48, 16, CRASH_EIGHT, {.tone = 0.7f}},
    {PART_CLAP, 48, 16, CLAP_BACK},
    {PART_CLOSED_HAT, 48, 8, HAT_AROUND_OPEN},
    {PART_CLOSED_HAT, 56, 8, HAT_SIXTEENTHS, {.level = 0.9f}},
    {PART_OPEN_HAT, 48, 16, OPEN_OFFBEATS},
    {PART_BASS, 48, 8, BASS_ROLL, {.tone = 0.5f, .tone_to = 0.6f}},
    {PART_BASS, 56, 8, BASS_OCTAVES, {.tone = 0.55f}},
    {PART_PAD, 48, 16, PAD_HOLD, {.level = 0.6f, .tone = 0.6f}},
    {PART_ARP, 48, 8, ARP_B, {.level = 0.5f, .tone = 0.55f}},
    {PART_ARP, 56, 8, ARP_A, {.level = 0.5f, .tone = 0.6f}},
    {PART_LEAD, 48, 8, HOOK_A, {.level = 0.9f, .tone = 0.65f}},
    {PART_LEAD, 56, 8, HOOK_B, {.level = 0.9f, .tone = 0.7f}},
    {PART_COUNTER, 56, 8, HOOK_B, {.level = 0.55f, .tone = 0.4f, .transpose = -12}},

    // 8 and 9: quiet. Booms mark the eight-beat periods; the build starts at bar 76.
    {PART_FALLER, 64, 2, SWEEP_2, {.level = 0.7f}},
    {PART_CRASH, 64, 1, CRASH_ONE, {.level = 0.6f, .tone = 1.0f}},
    {PART_BOOM, 64, 12, BOOM_EIGHT, {.level = 0.5f}},
    {PART_PAD, 64, 12, PAD_HOLD, {.level = 0.45f, .tone = 0.2f, .tone_to = 0.35f}},
    {PART_PAD, 76, 4, PAD_HOLD, {.level = 0.5f, .tone = 0.35f, .tone_to = 0.6f}},
    {PART_BELL, 64, 12, BELLS, {.level = 0.45f, .tone = 0.3f}},
    {PART_BASS, 64, 8, BASS_LONG, {.level = 0.4f, .tone = 0.0f}},
    {PART_BASS, 72, 4, BASS_LONG, {.level = 0.4f, .tone = 0.0f}},
    {PART_LEAD, 72, 4, HOOK_QUIET, {.level = 0.45f, .tone = 0.25f}},
    {PART_KICK, 76, 4, KICK_QUARTERS, {.level = 0.3f, .level_to = 0.55f}},
    {PART_CRASH, 76, 4, CRASH_EIGHT, {.level = 0.45f, .level_to = 0.7f, .tone = 0.3f}},
    {PART_SNARE, 76, 4, SNARE_ROLL_4, {.level = 0.15f, .level_to = 0.6f, .tone = 0.0f, .tone_to = 0.5f}},
    {PART_RISER, 76, 4, SWEEP_4, {.level = 0.6f}},
    {PART_ARP, 76, 4, ARP_BUILD, {.level = 0.3f, .level_to = 0.5f, .tone = 0.1f, .tone_to = 0.7f}},
    {PART_BASS, 76, 4, BASS_HALVES, {.level = 0.4f, .tone = 0.1f, .tone_to = 0.4f}},
    {PART_CLOSED_HAT, 78, 2, HAT_SIXTEENTHS, {.level = 0.25f, .level_to = 0.5f}},

    // 10 and 11: the drop, a new figure every four bars, then the second hook.
    {PART_KICK, 80, 16, KICK_FOUR},
    {PART_CRASH, 80, 16, CRASH_EIGHT, {.tone = 0.8f}},
    {PART_CLAP, 80, 16, CLAP_BACK},
    {PART_CLOSED_HAT, 80, 4, HAT_AROUND_OPEN},
    {PART_CLOSED_HAT, 84, 4, HAT_SIXTEENTHS},
    {PART_CLOSED_HAT, 88, 8, HAT_AROUND_OPEN},
    {PART_OPEN_HAT, 80, 16, OPEN_OFFBEATS},
    {PART_BASS, 80, 4, BASS_ROLL, {.tone = 0.55f}},
    {PART_BASS, 84, 4, BASS_GALLOP, {.tone = 0.6f}},
    {PART_BASS, 88, 8, BASS_OCTAVES, {.tone = 0.6f}},
    {PART_PAD, 80, 16, PAD_HOLD, {.level = 0.6f, .tone = 0.6f, .tone_to = 0.7f}},
    {PART_ARP, 80, 4, ARP_B, {.level = 0.5f, .tone = 0.6f}},
    {PART_ARP, 84, 4, ARP_C, {.level = 0.55f, .tone = 0.65f}},
    {PART_ARP, 88, 8, ARP_A, {.level = 0.5f, .tone = 0.65f}},
    {PART_LEAD, 80, 8, HOOK_A, {.level = 0.9f, .tone = 0.7f}},
    {PART_COUNTER, 84, 4, HOOK_A, {.level = 0.5f, .tone = 0.4f, .transpose = -12, .offset = 4}},
    {PART_SNARE, 88, 8, SNARE_GHOSTS, {.level = 0.6f, .tone = 0.5f}},
    {PART_LEAD, 88, 8, HOOK_B, {.level = 0.9f, .tone = 0.75f}},
    {PART_COUNTER, 88, 8, HOOK_B, {.level = 0.55f, .tone = 0.45f, .transpose = -12}},

    // 12: acid again, turning towards the finale.
    {PART_KICK, 96, 8, KICK_FOUR},
    {PART_CRASH, 96, 8, CRASH_EIGHT, {.tone = 0.5f}},
    {PART_FALLER, 96, 2, SWEEP_2, {.level = 0.5f}},
    {PART_CLOSED_HAT, 96, 8, HAT_TICKS},
    {PART_SNARE, 96, 6, SNARE_GHOSTS, {.level = 0.8f, .tone = 0.4f}},
    {PART_ACID, 96, 8, ACID_B, {.level = 0.9f, .tone = 0.2f, .tone_to = 0.95f}},
    {PART_PAD, 96, 8, PAD_HOLD, {.level = 0.45f, .tone = 0.3f, .tone_to = 0.55f}},
    {PART_RISER, 102, 2, SWEEP_2, {.level = 0.8f}},
    {PART_SNARE, 102, 2, SNARE_FILL, {.level = 0.9f, .tone = 0.5f}},

    // 13: finale.
    {PART_KICK, 104, 8, KICK_FOUR},
    {PART_CRASH, 104, 8, CRASH_EIGHT, {.tone = 0.9f}},
    {PART_CLAP, 104, 8, CLAP_BACK},
    {PART_SNARE, 104, 8, SNARE_GHOSTS, {.level = 0.5f, .tone = 0.5f}},
    {PART_CLOSED_HAT, 104, 8, HAT_AROUND_OPEN},
    {PART_OPEN_HAT, 104, 8, OPEN_OFFBEATS},
    {PART_BASS, 104, 8, BASS_ROLL, {.tone = 0.6f}},
    {PART_PAD, 104, 8, PAD_HOLD, {.level = 0.7f, .tone = 0.7f}},
    {PART_ARP, 104, 8, ARP_B, {.level = 0.55f, .tone = 0.7f}},
    {PART_LEAD, 104, 8, HOOK_A, {.level = 1.0f, .tone = 0.8f}},
    {PART_COUNTER, 104, 8, HOOK_A, {.level = 0.55f, .tone = 0.45f, .transpose = -12}},

    // 14: the last chord.
    {PART_KICK, 112, 2, KICK_ONE},
    {PART_BOOM, 112, 1, BOOM_EIGHT},
    {PART_CRASH, 112, 1, CRASH_ONE, {.tone = 1.0f}},
    {PART_PAD, 112, 3, PAD_HOLD, {.level = 0.8f, .tone = 0.6f, .tone_to = 0.3f}},
    {PART_BASS, 112, 2, BASS_LONG, {.level = 0.6f, .tone = 0.2f}},
    {PART_LEAD, 112, 2, LAST_NOTE, {.level = 0.8f, .tone = 0.5f}},
};

const Score SCORE = {STYLES, CLIPS, sizeof CLIPS / sizeof CLIPS[0], CHORDS, sizeof CHORDS / sizeof CHORDS[0]};

}  // namespace

const Score& soundtrack_score() { return SCORE; }
