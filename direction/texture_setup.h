// The texture and framebuffer steps the targets and the atlases share.
#pragma once

#include "gl/gl.h"

// Both filters of the bound 2D texture.
void texture_filters(GLint filter);

// A colour texture of the given size, bound, with no initial data.
GLuint new_colour_texture(GLsizei width, GLsizei height);

// A framebuffer, bound.
GLuint new_framebuffer();

// A texture holding one atlas picture (ATLAS_SIZE square, RGBA), bound (atlas_textures.cpp).
GLuint atlas_texture(const unsigned char* pixels);
