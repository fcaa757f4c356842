// The show's command line: the configured size from the text after the program's name.
#pragma once

#include <cstdint>
#include <string>

#include "direction/configured_size.h"

// The show's options: words of the command line that begin with "--".
struct ShowOptions {
    bool exact = false;  // --exact: the full size and the exact light whatever the frame time
};

// Takes the option words out of the command-line text and returns them; what is left (the
// text unchanged when there were none) is for the size rule. Unknown options are dropped
// too: the show refuses no command line.
ShowOptions options_from_command_line(std::string* command_line);

// "WxH" split at the first lower-case x; without an x the default 1920 by 1080.
ConfiguredSize size_from_command_line(const char* command_line);

// Pixels a frame may have and still count as small for a software renderer: 640 x 360.
constexpr int64_t SMALL_FRAME_PIXELS = 640 * 360;

// A size to suggest when OpenGL draws in software: the size in use divided on both sides by
// the smallest whole number (2 or more) that brings it to SMALL_FRAME_PIXELS or fewer,
// keeping its shape (1920x1080 gives 640x360, 1280x720 gives 640x360, 800x600 gives
// 400x300). None ({0, 0}) when the size in use is small already or has no pixels.
ConfiguredSize smaller_size_to_try(ConfiguredSize in_use);
