#include "gl/programs.h"

#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"

const ProgramIndex program_build_order[PROGRAM_COUNT] = {
    PROGRAM_WRITER,         PROGRAM_MANDELBOX_LIGHTS,
    PROGRAM_MANDELBOX_FLY,  PROGRAM_SPHEREGRID_LIGHTS,
    PROGRAM_SPHERICAL_SLICING_INTERLEAVE,
    PROGRAM_BLUR,           PROGRAM_BLOOM_COPYBUFFER,
};

const char* const program_captions[PROGRAM_COUNT] = {
    "Error writer shader",
    "Error mandelbox lights shader",
    "Error mandelbox fly shader",
    "Error spheregrid lights shader",
    "Error spherical slicing interleave shader",
    "Error bloom copybuffer shader",
    "Error blur shader",
};

GLuint program_names[PROGRAM_COUNT];

bool programs_build(const char* const sources[PROGRAM_COUNT], ProgramBuildFailure* failure) {
    for (ProgramIndex index : program_build_order) {
        const GLuint program = gl_fragment_program(sources[index]);
        GLint linked = GL_FALSE;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            failure->program = index;
            failure->log[0] = '\0';
            gl.glGetProgramInfoLog(program, sizeof failure->log, nullptr, failure->log);
            return false;
        }
        program_names[index] = program;
    }
    return true;
}
