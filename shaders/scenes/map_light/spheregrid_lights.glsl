#version 430
// The spheregrid lights scene with the gather's shadows read from the lamp map.
#define LIGHT_FROM_MAP
#include "../spheregrid_lights.glsl"
