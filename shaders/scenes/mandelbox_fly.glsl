#version 430
// Mandelbox fly: an endless lattice of mandelboxes, one in every 20-unit cell, each over a
// flat slab, with the box fold turned a little further at every iteration. The camera
// circles a point that travels along -x and weaves from side to side; the lamp and a grid
// of twelve point lights repeat in every cell.
//
// The cell fold is applied inside map, pointlightmap and tracelight to every point they
// are given, and once in main to the camera and the lamp after the primary march; the
// gather samples and the surface point are not folded again.

// Lamp
#define LIGHT_S .15
#define LIGHT_CONE .15
#define LIGHT_AMT 10.
#define LIGHT_FALLOFF 20.
#define LIGHT_BLOB_AMT 5.
#define LIGHT_REPEAT vec3(20)
#define SHADOW_STEPS 150
#define SHADOW_HIT .001
#define LAMP_SHADOW_SAMPLES 7
#define LAMP_SHADOW_GAIN 3.
// Under the map light the surface's shadow samples read the lamp map as well: the fractal's
// folds are coarse enough for it.
#define LAMP_SHADOW_FROM_MAP

// Primary march and light gather
#define MARCH_STEPS 225
#define MARCH_HIT .001
#define MARCH_FAR 19.
#define MARCH_STEP_LIMIT .5
#define GATHER_STEP .4
#define GATHER_JITTER .05
#define GATHER_SAMPLE_EXTRA(s, rd) pointLightGlow(s, rd)

// Surface
#define NORMAL_EPS 5e-5

// Fractal lattice
#define SCALE 3.0
#define MINRAD2 .2
#define REPEAT vec3(20)
#define MANDELBOX_FOLD_TURN .18

// Point lights
#define POINT_LIGHT_GRID 8.
#define POINT_LIGHT_S 1.4
#define POINT_LIGHT_FALLOFF 3.3
#define POINT_LIGHT_AMOUNT 0.6
#define WAVE_STEPS 3.0
#define WAVE_FREQ 4.
#define WAVE_AMP 1.7
#define WAVE_EXP 1.05
#define WAVE_VELOCITY vec3(.02,.5,-.07)

#define ROTATE_X_ANGLE
#define ROTATE_Z_TIMED
#define USE_SPHERE
#define USE_BOX_SLAB

void pointLightGlow(vec3 s, vec3 rd);

#include "common/blocks.glsl"
#include "mandelbox/fractal.glsl"
#include "mandelbox/point_lights.glsl"

float mandelbox(vec3 pos)
{
    return mandelboxEstimate(pos);
}

float map(vec3 p)
{
    vec3 q = p - REPEAT * round(p / REPEAT);
    // rayorigin is the unfolded camera: the carve surrounds it only while it is in the
    // central cell.
    float negsphere = sphere(rayorigin - q, .5);
    return max(min(mandelbox(q * .4), box(q - vec3(0., -4., 0.))) - .025, -negsphere);
}

// The frame's camera and lamp; rd is the ray of screen point p.
vec3 sceneFrame(vec2 p, out vec3 rd)
{
    target = vec3(-iTime, 0., 7. * sin(iTime * .05));
    float a = .065 * iTime;
    vec3 ro = target + vec3(cos(a) * 3.5, sin(iTime * .09) * .1 + 2.6, sin(a) * 3.5 - 2.);
    rayorigin = ro;

    vec3 aim = target + vec3(0., 2.5, 0.) + sin(iTime * .3) * vec3(0., 2., 0.);
    vec3 up = normalize(vec3(0., 1., 0.) + sin(iTime * .24) * vec3(.4, 0., 0.));
    rd = lookAtRay(ro, aim, up, .9, p);
    raydirection = rd;

    LIGHT_P = vec3(0., 0., 4.) * sin(iTime * .19) + vec3(4., 0., 0.) * sin(iTime * .15) + vec3(0., 4., 0.)
            + vec3(0., 3., 0.) * cos(iTime * .09);
    lampRig(rotate_x(iTime * .142) * rotate_z());
    return ro;
}

#if !defined(LAMP_MAP_PASS)
void main()
{
    vec3 rd;
    vec3 ro = sceneFrame(screenPoint(), rd);

    vec3 lastPos;
    float an = march(ro, rd, lastPos);

    // From here on the camera and the lamp are taken in their cells; lastPos stays unfolded
    // (tracelight folds it).
    ro = ro - REPEAT * round(ro / REPEAT);
    vec3 liq = lampCell(LIGHT_P);

    glow = vec3(0.);
    lightGather(ro, rd, an, liq);

    vec3 col = vec3(0.);
    float o1 = 1.;
    float o2 = 1.;
    if (an < MARCH_FAR)
    {
        vec3 pos = ro + an * rd;
        vec3 nor = calcNormal(pos);
        if (normalDefined(nor))
        {
            vec3 refl = reflect(rd, nor);
            float directLight = lampShadow(lastPos, liq);
            vec3 pointlights = pointLightShading(pos, refl);
            // (.9, .1, 0) is used as it stands, not normalised.
            col = vec3(.4, .5, 1.) * (.7 * clamp(dot(refl, vec3(.9, .1, 0.)), 0., 1.))
                + vec3(1.) * clamp(dot(refl, normalize(liq - pos)), 0., 1.) * mix(2.75 * directLight, gather, .3)
                + pointlights * POINT_LIGHT_AMOUNT;
            o1 = ambientOcclusion(pos, nor, .1, .4);
            o2 = ambientOcclusion(pos, nor, .3, .2);
        }
    }

    // Past the far limit g is a little above 1 and the mix gives fogColor * g.
    vec3 fogColor = vec3(.3, .4, .9);
    float g = an / MARCH_FAR;
    g *= g;
    col = mix(o1 * o1 * col * o2, fogColor, g) + (gather + gatherB) * fogColor + tanhSat(glow * POINT_LIGHT_AMOUNT);
    fragColor = vec4(tanhSat(col), 1.);
}
#endif
