// The show's command line: the configured size from the text after the program's name.
#pragma once

#include <cstdint>

#include "direction/configured_size.h"

// Decimal text to a signed 32-bit integer: leading white space, one optional sign, digits
// up to the first non-digit; no digits give 0 and values beyond the range saturate.
int32_t decimal_to_int32(const char* text);

// "WxH" split at the first lower-case x; without an x the default 1920 by 1080.
ConfiguredSize size_from_command_line(const char* command_line);
