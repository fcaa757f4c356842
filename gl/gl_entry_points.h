// The OpenGL functions newer than 1.1, looked up once from the current context.
#pragma once

#include "gl/gl.h"

constexpr int GL_ENTRY_POINT_COUNT = 18;

// Names in load order; the pointers of GlEntryPoints stand in the same order.
extern const char* const gl_entry_names[GL_ENTRY_POINT_COUNT];

struct GlEntryPoints {
    PFNGLCREATESHADERPROGRAMVPROC glCreateShaderProgramv;
    PFNGLUSEPROGRAMPROC glUseProgram;
    PFNGLGETPROGRAMIVPROC glGetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;
    PFNGLUNIFORM1FPROC glUniform1f;
    PFNGLUNIFORM1IPROC glUniform1i;
    PFNGLACTIVETEXTUREPROC glActiveTexture;
    PFNGLUNIFORM3FPROC glUniform3f;
    PFNGLACTIVETEXTUREPROC glActiveTexture_again;  // the same name looked up a second time
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;
    PFNGLFRAMEBUFFERTEXTUREPROC glFramebufferTexture;
    PFNGLDRAWBUFFERSPROC glDrawBuffers;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
};

extern GlEntryPoints gl;

using GlLookup = void* (*)(const char* name);

// Looks the names up in order and stops at the first that yields null. Returns -1 when
// all were found, otherwise the index of the missing one. Names the dialect never calls
// (gl_entry_point_needed) are not looked up and stay null.
int gl_entry_points_load(GlLookup lookup);

// True when the renderer string names a software rasteriser (Mesa's llvmpipe and softpipe,
// SwiftShader, Windows' basic and GDI renderers), on which the show plays as a slideshow
// at large sizes.
bool gl_renderer_is_software(const char* renderer);
