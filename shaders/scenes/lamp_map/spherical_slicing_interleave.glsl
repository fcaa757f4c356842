#version 430
// The lamp map of the spherical slicing interleave scene.
#define LAMP_MAP_PASS
#include "../spherical_slicing_interleave.glsl"
#include "../common/lamp_map_pass.glsl"
