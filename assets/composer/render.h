// Renders the soundtrack: the score through the band, the mixer, the effects and the
// master, to interleaved 16-bit stereo.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/composer/band.h"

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

// Where the master fades the music out, in frames.
constexpr int64_t FADE_OUT_START = 8184078;  // 185.58 s, while the picture fades from demo time 186 s
constexpr int64_t FADE_OUT_END = 8580978;    // 194.58 s, where the picture is black (demo time 195 s)
