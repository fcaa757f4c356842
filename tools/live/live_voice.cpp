// The live view's voice: the show's own voice (SDL's on Linux, XAudio2's on Windows) under
// the show's clock (audio/voice_tail.h), with the pause and seek that only the view uses. Without a device the same tail runs the
// fallback clock, which pauses and seeks alike.
#include "tools/live/live_voice.h"

#include "audio/voice_tail.h"
#include "tools/live/live_time.h"

void live_voice_start() { voice_tail_start(platform_voice(), "vantorel-live"); }

int64_t live_voice_position() { return static_cast<int64_t>(voice_tail_frames()); }

int64_t live_voice_device_position() { return static_cast<int64_t>(voice_tail_device_frames()); }

void live_voice_seek(int64_t position) { voice_tail_seek(static_cast<uint64_t>(clamp_position(position))); }

void live_voice_set_paused(bool paused) { voice_tail_pause(paused); }

bool live_voice_paused() { return voice_tail_paused(); }

const char* live_voice_driver() { return voice_tail_driver(); }

void live_voice_stop() { voice_tail_stop(); }
