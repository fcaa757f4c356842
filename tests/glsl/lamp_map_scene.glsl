// A small scene for the lamp map tests, included by lamp_map_probe.glsl (the map light's
// lookup beside the exact light) and lamp_map_pass_probe.glsl (the lamp map pass). The lamp
// sits at lamp.xyz with its rig turned by rotate_x(rig.x) * rotate_z(rig.y); the distance
// field has up to three parts, picked by the bits of `field`:
//   1: a ball about ball.xyz of radius ball.w;
//   2: the half-space dot(p, wall.xyz) > wall.w (wall.xyz a unit vector);
//   4: everything farther than `shell` from the lamp (a hollow sphere about it).

#define LIGHT_S .01
#define LIGHT_CONE .2
#define LIGHT_AMT 2.5
#define LIGHT_FALLOFF 17.
#define LIGHT_BLOB_AMT 3.
// A steady envelope: full reach and strength at every time.
#define LIGHT_ENVELOPE 1.
#define SHADOW_STEPS 120
#define SHADOW_HIT 1e-5
#define NORMAL_EPS 1e-4
#define MARCH_STEPS 200
#define MARCH_HIT .005
#define MARCH_FAR 10.
#define GATHER_STEP .3
#define AO_DIST .05
#define AO_FALLOFF .2
#define AO_LOW .05
#define ROTATE_X_ANGLE
#define ROTATE_Z_ANGLE

layout(location=2) uniform vec4 lamp;
layout(location=3) uniform vec4 rig;
layout(location=4) uniform int field;
layout(location=5) uniform vec4 ball;
layout(location=6) uniform vec4 wall;
layout(location=7) uniform float shell;
layout(location=8) uniform vec4 point;

#include "../../shaders/scenes/common/blocks.glsl"

float map(vec3 p)
{
    float d = 1e3;
    if ((field & 1) != 0)
        d = min(d, length(p - ball.xyz) - ball.w);
    if ((field & 2) != 0)
        d = min(d, wall.w - dot(p, wall.xyz));
    if ((field & 4) != 0)
        d = min(d, shell - length(p - lamp.xyz));
    return d;
}

vec3 sceneFrame(vec2 p, out vec3 rd)
{
    rd = vec3(0., 0., 1.);
    raydirection = rd;
    LIGHT_P = lamp.xyz;
    lampRig(rotate_x(rig.x) * rotate_z(rig.y));
    return vec3(0.);
}
