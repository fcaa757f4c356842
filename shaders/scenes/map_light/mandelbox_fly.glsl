#version 430
// The mandelbox fly scene with the gather's shadows read from the lamp map.
#define LIGHT_FROM_MAP
#include "../mandelbox_fly.glsl"
