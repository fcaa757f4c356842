// The SDL2 audio device that plays the soundtrack, under the show's voice and the live
// view's: it hands the soundtrack over from any frame and reports how many frames it has
// handed and how many of them are not yet heard. One device per process.
#pragma once

#include "audio/voice_tail.h"

// Opens the default device for the soundtrack's format and plays from frame 0; pauses,
// and seeks to any frame (the next buffer starts there).
const VoiceBackend& sdl_voice();
