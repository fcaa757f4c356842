// The few OpenGL functions the live view needs beyond the show's table: deleting a
// replaced program and scaling the frame into the window.
#pragma once

#include "gl/gl.h"

struct LiveGl {
    PFNGLDELETEPROGRAMPROC glDeleteProgram;
    PFNGLBLITFRAMEBUFFERPROC glBlitFramebuffer;
};

extern LiveGl live_gl;

// Looks them up from the current context; returns the name of the first missing one, or
// null when all were found.
const char* live_gl_load(void* (*lookup)(const char* name));

// Deletes a program built by gl_fragment_program.
void gl_delete_program(GLuint program);
