// The few OpenGL calls whose desktop form (a 4.4 compatibility context) has no WebGL2
// equivalent. The passes and the program build use these functions; each build links one
// body for them: gl_dialect_desktop.cpp, or gl_dialect_webgl.cpp in the web build.
#pragma once

#include "gl/gl.h"

// What the context must be, for the failure message when it is not.
extern const char* const GL_CONTEXT_REQUIREMENT;

// True when the current context can run the show. Desktop: OpenGL 4.4 or later, and not a
// core profile (the rectangle call and the fixed-function vertex stage are needed); the
// lookup alone cannot tell, since glX and EGL return an address for any name.
// Web: a WebGL2 context, whose float colour buffers can be drawn into.
bool gl_context_suitable();

// False for an entry point of the table that this dialect never calls, so that its lookup
// may fail. Web: glCreateShaderProgramv and glFramebufferTexture.
bool gl_entry_point_needed(const char* name);

// A program of one complete fragment source (one text starting with its version line), or
// the failed program, whose link status is false and whose log says why. Desktop:
// glCreateShaderProgramv through the fixed-function vertex stage. Web: the source is the
// GLSL ES form (shaders/glsl_assembly.h); a vertex stage of its own for the rectangle is
// linked in, and the uniform locations and sampler units that the desktop source declares
// are set up by calls from the form's lists.
GLuint gl_fragment_program(const char* source);

// Draws the rectangle (-1, -1)-(1, 1) covering the viewport with the program in use.
// Desktop: glRects. Web: a four-vertex strip.
void gl_draw_rectangle();

// The legacy clamp on the bound texture, both directions: coordinates clamp to [0, 1] and
// linear samples at an edge mix with the transparent black border. Web: clamp-to-edge,
// and every texture() read of the web shader form multiplies in the border's share, so
// the result is the legacy one (see shaders/web/es_prelude.glsl).
void gl_wrap_clamp();

// Attaches level 0 of a 2D texture as a colour attachment (GL_COLOR_ATTACHMENTi) of the
// bound framebuffer. Desktop: glFramebufferTexture; WebGL2 has only the 2D form.
void gl_attach_colour(GLenum attachment, GLuint texture);

// The storage of the depth renderbuffer. Desktop: unsized GL_DEPTH_COMPONENT; WebGL2 takes
// only sized depth formats.
GLenum gl_depth_format();

// Allocates the bound texture as a float colour buffer of the given internal format
// (GL_RGB16F, GL_RGBA16F, GL_RGB32F or GL_RGBA32F) that passes can draw into. Web: the RGB
// formats cannot be drawn into there, so they are allocated with an alpha channel.
void gl_float_colour_storage(GLenum internal_format, GLsizei width, GLsizei height);
