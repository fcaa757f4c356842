#include "audio/clock.h"

#include "audio/voice.h"

float demo_time_from_frames(uint64_t frames_played) {
    const uint64_t milliseconds = frames_played * 1000 / 44100;
    const float seconds = static_cast<float>(static_cast<double>(milliseconds));
    // Both steps in single precision, with single-precision constants.
    const float scaled = seconds * 0.001f;
    return scaled + 0.42f;
}

float demo_time() { return demo_time_from_frames(soundtrack_frames_played()); }
