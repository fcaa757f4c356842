// The SDL2 audio device that plays the soundtrack, under the show's voice and the live
// view's: it hands the soundtrack over from any frame and says how many frames of it have
// been heard. One device per process.
#pragma once

#include <cstdint>

// Opens the default device for the soundtrack's format, paused, to hand over from frame 0.
// False without one (SDL_GetError says why).
bool sdl_voice_open();

// The device plays on, or stops handing over (the frames heard then stop within a buffer).
void sdl_voice_pause(bool paused);

// The next buffer starts at this frame; the frames heard start again from it.
void sdl_voice_seek(uint64_t frame);

// Frames of the soundtrack heard: what was handed over less what the device and its
// driver still hold, carried on between callbacks at the soundtrack's rate and followed
// smoothly (never backwards between seeks).
uint64_t sdl_voice_frames_heard();

// SDL's audio driver, or "none" without an open device.
const char* sdl_voice_driver();

void sdl_voice_close();
