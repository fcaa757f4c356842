// The configured size: the client area, the display mode, the render targets and every
// iResolution take it. Written before a window opens (from the show's command line, or a
// tool's own option) and left alone while that window and its targets live; the web's test
// view and the GL test context close the window before they write another size and open a
// new one.
#pragma once

#include <cstdint>
#include <string_view>

struct ConfiguredSize {
    int32_t width = 1920;
    int32_t height = 1080;
};

extern ConfiguredSize configured_size;

// The largest side the tools accept for a picture or a window.
constexpr int32_t SIZE_SIDE_MAX = 16384;

// How a WxH text is read. Both rules split it at its first lower-case x.
enum class SizeRule {
    // The show's: nothing is refused. Each side is read by decimal_to_int32; without an x
    // the size is the default 1920x1080.
    show,
    // The tools': both sides decimal digits (leading zeros allowed), each 1 to SIZE_SIDE_MAX.
    tools,
};

enum class SizeReading {
    ok,
    not_wxh,       // not two runs of digits around an x
    out_of_range,  // a side below 1 or above SIZE_SIDE_MAX
};

// Reads text as a size under rule into *size (left alone unless ok). Under SizeRule::show
// the reading is always ok.
SizeReading size_from_text(std::string_view text, SizeRule rule, ConfiguredSize* size);

// Decimal text to a signed 32-bit integer: leading white space, one optional sign, digits
// up to the first non-digit; no digits give 0 and values beyond the range saturate.
int32_t decimal_to_int32(const char* text);
