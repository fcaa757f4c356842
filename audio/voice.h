// The voice that plays the soundtrack once, and its count of sample frames played.
#pragma once

#include <cstdint>

// Starts playback from the first frame. Never fails: without an audio device the count
// comes from the fallback clock instead (one line on stderr says so).
void soundtrack_start();

// Sample frames played since soundtrack_start; 0 before it.
uint64_t soundtrack_frames_played();

// The name of the audio driver that plays the soundtrack, or "none" on the fallback clock.
const char* soundtrack_driver();

// The fallback clock: 44,100 frames a second from fallback_clock_start, stopping at the
// soundtrack's end.
void fallback_clock_start();
uint64_t fallback_clock_frames();
