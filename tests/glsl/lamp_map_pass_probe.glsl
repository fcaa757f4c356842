#version 430
// The lamp map pass over the lamp map test scene.
#define LAMP_MAP_PASS
#include "lamp_map_scene.glsl"
#include "../../shaders/scenes/common/lamp_map_pass.glsl"
