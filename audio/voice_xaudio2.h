// What the XAudio2 voice takes from the engine's own thread.
#pragma once

#include <windows.h>

// The engine's critical error (its device is gone): from the next clock read on, the count
// carries on on the fallback clock from the last position the voice reported. Safe to call
// from any thread, as the engine does.
void voice_critical_error(HRESULT error);
