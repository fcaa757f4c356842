// The texture and framebuffer steps the targets and the atlases share.
#pragma once

#include "gl/gl.h"

// Both filters of the bound 2D texture.
void texture_filters(GLint filter);

// A bound 2D texture of 8-bit channels in `format` (GL_RGB or GL_RGBA, stored as given),
// filtered linearly, with the legacy clamp at its edges; pixels may be null.
GLuint new_filtered_texture(GLint format, GLsizei width, GLsizei height, const void* pixels);

// A colour texture of the given size, bound, with no initial data.
GLuint new_colour_texture(GLsizei width, GLsizei height);

// A framebuffer, bound.
GLuint new_framebuffer();

// A texture holding one atlas picture (ATLAS_SIZE square, RGBA), bound (atlas_textures.cpp).
GLuint atlas_texture(const unsigned char* pixels);
