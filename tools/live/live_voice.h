// The live view's voice: the embedded soundtrack on the platform's audio device, from any frame,
// paused and resumed. Its position is the view's only clock, as in the show: after a seek
// the device is handed the soundtrack from exactly that frame.
#pragma once

#include <cstdint>

// Opens the device and starts playing from frame 0. Without a device the position runs on
// the system clock at 44,100 frames a second (one line on stderr says so).
void live_voice_start();

// Sample frames of the soundtrack played: where the sound is now.
int64_t live_voice_position();

// Where the device itself says it plays now (SDL: frames handed less those queued;
// XAudio2: the frame its buffer started at plus the samples played), without the clock's
// smoothing between its reports; the position above on the system clock.
int64_t live_voice_device_position();

// Plays on from frame position (kept within the soundtrack); paused or not stays as it was.
void live_voice_seek(int64_t position);

void live_voice_set_paused(bool paused);
bool live_voice_paused();

// The audio driver (SDL's, or xaudio2), or "none" on the system clock.
const char* live_voice_driver();

// Stops the device.
void live_voice_stop();
