#version 430
// The lamp map of the mandelbox lights scene.
#define LAMP_MAP_PASS
#include "../mandelbox_lights.glsl"
#include "../common/lamp_map_pass.glsl"
