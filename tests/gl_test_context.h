// A hidden OpenGL context for tests, opened through the show's own window_init on SDL2's
// offscreen driver, with the show's entry points loaded.
#pragma once

#include <string>
#include <vector>

#include "gl/gl.h"

// Opens the context at the given configured size; a later call with the same size reuses
// it, one with another size replaces it (and every GL object made so far). Returns false
// with the reason in error.
bool open_test_gl_context(int width, int height, std::string* error);

// Builds one fragment program from a complete source; 0 and the log on failure.
GLuint build_test_program(const char* source, std::string* log);

// A float RGBA target of the given size, for reading shader results without 8-bit rounding.
struct FloatTarget {
    GLuint framebuffer = 0, texture = 0;
    int width = 0, height = 0;
};
FloatTarget make_float_target(int width, int height);

// Draws the full-screen rectangle with the program bound and the target current (blend off),
// and returns its pixels as floats, bottom row first, 4 per pixel. Uniforms are set by the
// caller after use_program.
std::vector<float> draw_and_read(const FloatTarget& target);

// A scene stand-in: a white square of side iTime pixels in the middle of a black frame.
extern const char* const square_scene;

// The text of an assembled program source (from the build), for tests that add to it.
std::string assembled_source(const std::string& name);
