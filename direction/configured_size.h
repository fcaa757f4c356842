// The configured size: the client area, the display mode, the render targets and every
// iResolution take it. Written once, before the window opens (the show's command line, or
// a tool's own option), and never changed afterwards.
#pragma once

#include <cstdint>

struct ConfiguredSize {
    int32_t width = 1920;
    int32_t height = 1080;
};

extern ConfiguredSize configured_size;
