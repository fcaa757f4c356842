// The direction of the show: for a demo time, which scene draws, at which scene time,
// and how far the picture is faded to black. Pure functions of their arguments.
#pragma once

#include "gl/gl.h"
#include "gl/scenes.h"

Scene scene_index_for_time(float t);

// The program that draws a scene (a program name).
GLuint scene_program(Scene scene);

float scene_time_offset(float t);
float fade_level(float t);
float fade_pulse(float a, float b, float c, float t);
