/*
 * Builds a program from one source and reports the link result, fetching the log only on failure.
 * The program name is returned either way.
 */
#include "gl/program_build.h"

#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"

ProgramBuild program_build(const char* source) {
    ProgramBuild built;
    built.program = gl_fragment_program(source);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(built.program, GL_LINK_STATUS, &linked);
    built.linked = linked != GL_FALSE;
    if (built.linked) return built;
    // The length counts the terminating null; a program without a log reports 0.
    GLint length = 0;
    gl.glGetProgramiv(built.program, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        built.log.assign(static_cast<size_t>(length), '\0');
        gl.glGetProgramInfoLog(built.program, length, nullptr, built.log.data());
        // Cuts the string at the terminator GL wrote, which the reported length included.
        built.log.resize(built.log.find('\0'));
    }
    return built;
}
