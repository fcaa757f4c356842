// A 140 BPM click track in the soundtrack's format: a click on every beat, a stronger
// one every 8 beats and a higher one every 32 beats.
#pragma once

#include <cstdint>
#include <vector>

// Interleaved stereo 16-bit samples, frames frames long.
std::vector<int16_t> render_click_track(uint64_t frames);
