// Renders the soundtrack: the score through the band, the mixer, the effects and the
// master, to interleaved 16-bit stereo.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/composer/band.h"
#include "assets/composer/delay.h"
#include "assets/composer/dynamics.h"
#include "assets/composer/envelope.h"
#include "assets/composer/filter.h"
#include "assets/composer/reverb.h"
#include "assets/composer/sequencer.h"

constexpr uint32_t ALL_PARTS = (1u << PART_COUNT) - 1;

struct RenderOptions {
    uint32_t parts = ALL_PARTS;  // bit (1 << part) for each part that plays
    // Called now and then with the frames rendered so far and the frames to render in all
    // (a progress bar's figures); null for none.
    void (*progress)(int64_t done, int64_t total) = nullptr;
};

// Left, right, left, ... for SOUNDTRACK_LENGTH frames. The same options give the same
// samples on every machine and every run.
std::vector<int16_t> render_soundtrack(const RenderOptions& options = {});

// A render made in pieces, in time order (the web page plays the first while the rest is
// made). It holds everything the sound depends on from one block to the next, so pieces
// of any sizes join into exactly the samples of render_soundtrack.
constexpr int RENDER_BLOCK = 64;

// One block of the mix: each part's output, and the buses it feeds. The stage that
// reads a bus leaves it empty again, so each block starts from silence without a pass
// that only clears.
struct MixBuffers {
    float part_left[RENDER_BLOCK], part_right[RENDER_BLOCK];
    float dry_left[RENDER_BLOCK], dry_right[RENDER_BLOCK];
    float reverb_left[RENDER_BLOCK], reverb_right[RENDER_BLOCK];
    float delay_left[RENDER_BLOCK], delay_right[RENDER_BLOCK];
    float wet_left[RENDER_BLOCK], wet_right[RENDER_BLOCK];
    float duck[RENDER_BLOCK];
};

// The shared effects and the master chain.
struct Master {
    Reverb reverb;
    PingPong echo;
    Limiter limiter;
    BiquadCoefs low_cut, reverb_low_cut;
    Biquad low_cut_left, low_cut_right, reverb_cut_left, reverb_cut_right;
};

struct SoundtrackRender {
    uint32_t parts = ALL_PARTS;
    Sequence sequence;
    Band band;
    Master master;
    Envelope duck;
    PanGains pans[PART_COUNT];
    size_t cursors[PART_COUNT] = {};
    size_t duck_cursor = 0;
    MixBuffers buffers{};
    int64_t block_start = 0;  // the next block's first frame into the mix
    // The frames that the last block brought out of the limiter (which hands them over
    // `latency` frames late), left, right, ...: those from pending_taken to pending_count
    // are still to be handed out.
    int16_t pending[RENDER_BLOCK * 2] = {};
    int pending_count = 0, pending_taken = 0;
};

// Starts a render at the first frame with the given parts (bit (1 << part) each).
void soundtrack_render_begin(SoundtrackRender& r, uint32_t parts = ALL_PARTS);

// Writes the next frames of the soundtrack, at most `frames`, to out (left, right, ...);
// returns how many: fewer only at the track's end, 0 after it.
int64_t soundtrack_render_next(SoundtrackRender& r, int16_t* out, int64_t frames);

// Where the master fades the music out, in frames.
constexpr int64_t FADE_OUT_START = 8184078;  // 185.58 s, while the picture fades from demo time 186 s
constexpr int64_t FADE_OUT_END = 8580978;    // 194.58 s, where the picture is black (demo time 195 s)
