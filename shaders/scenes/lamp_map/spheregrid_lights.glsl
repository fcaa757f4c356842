#version 430
// The lamp map of the spheregrid lights scene.
#define LAMP_MAP_PASS
#include "../spheregrid_lights.glsl"
#include "../common/lamp_map_pass.glsl"
