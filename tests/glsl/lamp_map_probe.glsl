#version 430
// The light at point.xyz in the lamp map test scene, three ways: the exact light (a shadow
// ray), the map light (the lamp map on unit 2, drawn beforehand by lamp_map_pass_probe.glsl)
// and the lamp's unshadowed light.
#define LIGHT_FROM_MAP
#include "lamp_map_scene.glsl"

void main()
{
    vec3 rd;
    sceneFrame(vec2(0.), rd);
    vec3 l = lampCell(LIGHT_P);
    vec3 q, w;
    float unshadowed = lampLight(point.xyz, l, q, w);
    fragColor = vec4(tracelight(point.xyz, l), tracelightFromMap(point.xyz, l), unshadowed, 0.);
}
