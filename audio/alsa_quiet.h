// libasound prints its own errors ("ALSA lib ...") to stderr while SDL looks for a sound
// device; on a machine without a sound card that is several lines before the show's one.
#pragma once

// Gives libasound an error handler that prints nothing, when the library is there. SDL loads
// libasound itself at run time, so it is reached the same way; the reference taken here keeps
// the library, and so the handler, in place for the process's life. Call before SDL's audio.
void quiet_alsa_errors();
