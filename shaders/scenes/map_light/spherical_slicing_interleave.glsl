#version 430
// The spherical slicing interleave scene with the gather's shadows read from the lamp map.
#define LIGHT_FROM_MAP
#include "../spherical_slicing_interleave.glsl"
