// A compiler's log about an assembled program, told in the maker's own files and lines.
#pragma once

#include <string>

#include "shaders/glsl_assembly.h"

// The log with each message's source position ("0:LINE(COL)" from Mesa, "0(LINE)" from
// NVIDIA, "0:LINE:" after ERROR: or WARNING:) rewritten to the file and line that the
// assembled line was read from, as "FILE:LINE(COL)", "FILE(LINE)" or "FILE:LINE:".
// Positions outside the assembled text stay as they are.
std::string map_compile_log(const std::string& log, const GlslAssembly& assembly);
