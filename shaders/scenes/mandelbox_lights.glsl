#version 430
// Mandelbox lights: a mandelbox whose input is twisted about the three axes, rising from a
// slab whose top waves along x. The camera travels an ellipse looking at the origin, with
// a small ball about it carved out; a grid of twenty point lights flashes group after
// group on the beat, and the six-lobed lamp fills the air with light.

// Lamp
#define LIGHT_S .15
#define LIGHT_CONE .15
#define LIGHT_AMT 6.
#define LIGHT_FALLOFF 15.
#define LIGHT_BLOB_AMT 5.
#define SHADOW_STEPS 150
#define SHADOW_HIT .001
#define LAMP_SHADOW_SAMPLES 7
#define LAMP_SHADOW_GAIN 3.
// Under the map light the surface's shadow samples read the lamp map as well: the fractal's
// folds are coarse enough for it.
#define LAMP_SHADOW_FROM_MAP

// Primary march and light gather
#define MARCH_STEPS 200
#define MARCH_HIT .001
#define MARCH_FAR 16.
#define MARCH_STEP_LIMIT .5
#define GATHER_STEP .25
#define GATHER_JITTER .025
#define GATHER_SAMPLE_EXTRA(s, rd) pointLightGlow(s, rd)

// Surface
#define NORMAL_EPS 5e-5

// Fractal
#define SCALE 3.15
#define MINRAD2 .15

// Point lights
#define POINT_LIGHT_GRID 10.
#define POINT_LIGHT_S 1.4
#define POINT_LIGHT_FALLOFF 3.8
#define POINT_LIGHT_AMOUNT 0.85
#define POINT_LIGHT_FLASH(n) pulse(mod(n, 8.))
#define WAVE_STEPS 3.0
#define WAVE_FREQ 4.
#define WAVE_AMP 1.7
#define WAVE_EXP 1.05
#define WAVE_VELOCITY vec3(.02,.5,-.07)

#define ROTATE_X_ANGLE
#define ROTATE_Y_ANGLE
#define ROTATE_Z_ANGLE
#define USE_SPHERE
#define USE_BOX_SLAB

void pointLightGlow(vec3 s, vec3 rd);

#include "common/blocks.glsl"
#include "mandelbox/fractal.glsl"

// Twist rates of the fractal's input about y, z and x, set by main from the scene time.
float ytwist, ztwist, xtwist;

// Flash of the point lights whose flash starts pulsofs beats into every 8-beat period:
// full at its start, fading to 0 over 2.5 s, then dark for the rest of the period.
float pulse(float pulsofs)
{
    float w = BPS * 8.;
    float u = mod(mod(iTime, w) - BPS * pulsofs, w);
    if (u > 2.5)
        return 0.;
    return smoothstep(0., 1., 1. - mod(u, 2.5) / 2.5);
}

#include "mandelbox/point_lights.glsl"

// The input is turned by row-vector products (the opposite rotations), left to right, with
// every angle taken from the untwisted position.
float mandelbox(vec3 pos)
{
    vec3 x = pos * rotate_y(pos.y * ytwist) * rotate_z(pos.z * ztwist) * rotate_x(pos.x * xtwist)
           * rotate_x(.5);
    return mandelboxEstimate(x);
}

float map(vec3 p)
{
    float negsphere = sphere(rayorigin - p, .35);
    float mb = mandelbox(p * .45);
    float floorSlab = box(p - vec3(0., -4.5, 0.) - vec3(0., 1., 0.) * sin(p.x / 3.));
    return max(min(mb, floorSlab) - .015, -negsphere);
}

// The frame's camera, lamp and twists; rd is the ray of screen point p.
vec3 sceneFrame(vec2 p, out vec3 rd)
{
    float a = .075 * iTime;
    vec3 ro = vec3(cos(a) * 4.5, sin(iTime * .09) * 1.4 + 3., sin(a) * 5.5 - 4.);
    rayorigin = ro;

    vec3 f;
    vec3 up = normalize(vec3(0., 1., 0.) + sin(iTime * .24) * vec3(.4, 0., 0.));
    rd = lookAtRay(ro, target, up, .9, p, f);
    raydirection = rd;

    LIGHT_P = vec3(f.x, 0., f.z) + vec3(0., 0., 4.) * sin(iTime * .09) + vec3(4., 0., 0.) * sin(iTime * .15)
            + vec3(0., 2., 0.) + vec3(0., 2., 0.) * cos(iTime * .09);
    lampRig(rotate_x(iTime * .142) * rotate_z(iTime * .167));

    ytwist = sin(iTime * .03) * .25;
    ztwist = sin(iTime * .028) * .4;
    xtwist = sin(iTime * .019) * 1.2;
    return ro;
}

#if !defined(LAMP_MAP_PASS)
void main()
{
    vec3 rd;
    vec3 ro = sceneFrame(screenPoint(), rd);

    vec3 lastPos;
    float an = march(ro, rd, lastPos);
    glow = vec3(0.);
    lightGather(ro, rd, an, LIGHT_P);

    vec3 col = vec3(0.);
    float o1 = 1.;
    float o2 = 1.;
    if (an < MARCH_FAR)
    {
        vec3 pos = ro + an * rd;
        vec3 nor = calcNormal(pos);
        if (normalDefined(nor))
        {
            vec3 toL = normalize(LIGHT_P - pos);
            vec3 refl = reflect(rd, nor);
            float directLight = lampShadow(lastPos, LIGHT_P);
            vec3 pointlights = pointLightShading(pos, refl);
            vec3 matColor = vec3(0., .5, 1.);
            vec3 mbCol = min(vec3(1.), matColor + vec3(.9, .7, .5));
            // (.9, .1, 0) is used as it stands, not normalised.
            col = matColor * (.5 * clamp(dot(refl, vec3(.9, .1, 0.)), 0., 1.))
                + 2. * mbCol * clamp(dot(refl, toL), 0., 1.) * mix(directLight, gather, .3)
                + pointlights * POINT_LIGHT_AMOUNT;
            o1 = ambientOcclusion(pos, nor, .2, .2);
            o2 = ambientOcclusion(pos, nor, .1, .1);
        }
    }

    // Past the far limit g is a little above 1 and the mix gives fogColor * g.
    vec3 fogColor = vec3(.4, .4, 1.);
    float g = an / MARCH_FAR;
    g *= g;
    col = mix(col * o1 * o2, fogColor, g) + (gather + gatherB) * fogColor + tanhSat(glow * POINT_LIGHT_AMOUNT);
    fragColor = vec4(tanhSat(col), 1.);
}
#endif
