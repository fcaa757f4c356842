// The seven shader programs: their source texts, build order, captions and names.
#pragma once

#include "gl/gl.h"

// Order of the source table.
enum ProgramIndex {
    PROGRAM_WRITER,
    PROGRAM_MANDELBOX_LIGHTS,
    PROGRAM_MANDELBOX_FLY,
    PROGRAM_SPHEREGRID_LIGHTS,
    PROGRAM_SPHERICAL_SLICING_INTERLEAVE,
    PROGRAM_BLOOM_COPYBUFFER,
    PROGRAM_BLUR,
    PROGRAM_COUNT
};

// Complete, null-terminated fragment shader texts.
extern const char* const shader_sources[PROGRAM_COUNT];

// Each program's top file, relative to the shaders folder, that its text is assembled from.
extern const char* const shader_files[PROGRAM_COUNT];

// Order in which the programs are built (blur before bloom copybuffer).
extern const ProgramIndex program_build_order[PROGRAM_COUNT];

// The caption a program's build failure is shown under.
extern const char* const program_captions[PROGRAM_COUNT];

// Program names, indexed like the source table.
extern GLuint program_names[PROGRAM_COUNT];

struct ProgramBuildFailure {
    ProgramIndex program;
    char log[1024];
};

// Builds every program in build order, stopping at the first whose link status is false;
// its caption and its log (at most 1023 characters) land in failure.
bool programs_build(const char* const sources[PROGRAM_COUNT], ProgramBuildFailure* failure);
