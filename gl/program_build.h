// One fragment program built from a complete source: the one way the show, its tools and
// its tests build a program.
#pragma once

#include <string>

#include "gl/gl.h"

struct ProgramBuild {
    GLuint program = 0;  // made also when it did not link, for the caller to delete or keep
    bool linked = false;
    std::string log;  // the whole link log when it did not link; empty otherwise
};

// Builds source (one text starting with its version line) through the dialect's
// gl_fragment_program and reads its link status, and its log when the link failed.
ProgramBuild program_build(const char* source);
