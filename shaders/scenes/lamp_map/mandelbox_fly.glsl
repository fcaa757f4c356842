#version 430
// The lamp map of the mandelbox fly scene.
#define LAMP_MAP_PASS
#include "../mandelbox_fly.glsl"
#include "../common/lamp_map_pass.glsl"
