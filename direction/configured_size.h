// The configured size: the client area, the display mode, the render targets and every
// iResolution take it. Written before a window opens (from the show's command line, or a
// tool's own option) and left alone while that window and its targets live; the web's test
// view and the GL test context close the window before they write another size and open a
// new one.
#pragma once

#include <cstdint>

struct ConfiguredSize {
    int32_t width = 1920;
    int32_t height = 1080;
};

extern ConfiguredSize configured_size;
