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

// The fallback clock: 44,100 frames a second from fallback_clock_start_from, stopping at
// the soundtrack's end. It carries on from a count a voice reported (never below it), so a
// voice whose device fails hands over without a jump, and a seek starts it anew.
void fallback_clock_start_from(uint64_t frames);
uint64_t fallback_clock_frames();
