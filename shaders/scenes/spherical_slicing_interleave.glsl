#version 430
// Spherical slicing interleave: four nested cube frames cut into concentric spherical
// shells, each shell's slice turned further than the one inside it and pushed apart from
// it by a thin gap that pulses with the beat.

// Lamp
#define LIGHT_S .01
#define LIGHT_CONE .2
#define LIGHT_AMT 2.5
#define LIGHT_FALLOFF 17.
#define LIGHT_BLOB_AMT 3.
#define LIGHT_ENVELOPE revsaw(8.)
#define SHADOW_STEPS 120
#define SHADOW_HIT 1e-5

// Primary march and light gather (no jitter)
#define MARCH_STEPS 2000
#define MARCH_HIT .005
#define MARCH_FAR 10.
#define GATHER_STEP .3

// Surface
#define NORMAL_EPS 1e-4
#define AO_DIST .05
#define AO_FALLOFF .2
#define AO_LOW .05

// Shells
#define SLICE_DEPTH .15
#define SLICE_ANGLE_1 0.33
#define SLICE_ANGLE_2 -.17

#define HASHSCALE1 .1031
#define REVSAW_WITH_BEATS
#define ROTATE_X_ANGLE
#define ROTATE_Y_ANGLE
#define ROTATE_Z_ANGLE
#define USE_SPHERE

#include "common/blocks.glsl"

// The twelve edges of the box of half-size b as square bars of half-thickness e.
float sdBoxFrame(vec3 x, vec3 b, float e)
{
    vec3 u = abs(x) - b;
    vec3 w = abs(u + e) - e;
    float d1 = length(max(vec3(u.x, w.y, w.z), 0.)) + min(max(u.x, max(w.y, w.z)), 0.);
    float d2 = length(max(vec3(w.x, u.y, w.z), 0.)) + min(max(w.x, max(u.y, w.z)), 0.);
    float d3 = length(max(vec3(w.x, w.y, u.z), 0.)) + min(max(w.x, max(w.y, u.z)), 0.);
    return min(min(d1, d2), d3);
}

// Four nested frames, every bar thickened by .2.
float scene(vec3 x)
{
    float m = 1e12;
    for (int i = 1; i <= 4; i++)
    {
        float s = float(i);
        m = min(m, sdBoxFrame(x, vec3(s), .05 * s) - .2);
    }
    return m;
}

// Gap width between shells.
float shellInterleave()
{
    return revsaw(2.) * .01 + revsaw(4.) * .005;
}

float totalShellDistance()
{
    return shellInterleave() + SLICE_DEPTH;
}

// Turns of shell n about x and y.
vec3 sliceAngle(float n)
{
    return vec3(mix(revsaw(8.), 1., .5) * cos(iTime * .045) * SLICE_ANGLE_1 * n,
                cos(iTime * .07) * SLICE_ANGLE_2 * n,
                0.);
}

// Shell k shows the frames sampled k gaps nearer the origin and turned by its angles. The
// gaps and the shells' outer spheres never come below .005, the hit threshold, so they
// slow a ray down but never stop it; inside a frame the distance is floored at -.005.
float sphereSlice(vec3 x)
{
    float I = shellInterleave();
    float T = totalShellDistance();
    float s = length(x) / T;
    float k = floor(s);
    float kp = max(0., k - 1.);
    if (fract(s) < I / T)
        return min(max(.005, sphere(x, T * kp)), max(.005, -sphere(x, T * kp + I)));
    vec3 y = x + I * (-normalize(x)) * k;
    vec3 a = sliceAngle(k);
    return min(max(-.005, scene(rotate_x(a.x) * rotate_y(a.y) * y)),
               max(.005, -sphere(x, T * (k + 1.))));
}

float map(vec3 p)
{
    return sphereSlice(p);
}

// Colour turned with the shell (not moved with it), then by fixed turns.
vec3 colorspace(vec3 x)
{
    float k = floor(length(x) / totalShellDistance());
    vec3 a = sliceAngle(k);
    vec3 v = rotate_x(.74) * rotate_z(.4) * (rotate_x(a.x) * rotate_y(a.y) * x);
    return cos(vec3(abs(sin(v.x) + sin(v.y * 3.2)), .7, 1. - .5 * sin(.3 * v.z)));
}

// The frame's camera and lamp; rd is the ray of screen point p.
vec3 sceneFrame(vec2 p, out vec3 rd)
{
    float c = .05 * iTime + sin(iTime * .02);
    vec3 ro = vec3(cos(c) * 7.5, .76, sin(c) * 7.5);
    ro = ro + normalize(ro) * (1. + cos(iTime * 3.14 / (BAR * 8.)));
    rayorigin = ro;

    target = vec3(2. * cos(iTime * 3.14 / BAR), 0., 0.);
    rd = lookAtRay(ro, target, vec3(0., 1., 0.), 1., p);
    raydirection = rd;

    LIGHT_P = sin(iTime * .07) * vec3(.5) + ro * .65;
    lampRig(rotate_x(iTime * .142) * rotate_z(iTime * .067));
    return ro;
}

#if !defined(LAMP_MAP_PASS)
void main()
{
    vec3 rd;
    vec3 ro = sceneFrame(screenPoint(), rd);

    vec3 lastPos;
    float an = march(ro, rd, lastPos);
    lightGather(ro, rd, an, LIGHT_P);

    vec3 col = vec3(0.);
    if (an < MARCH_FAR)
    {
        vec3 pos = ro + an * rd;
        vec3 nor = calcNormal(pos);
        // Rays that end inside a frame's flat -.005 floor have no normal: air light only.
        if (normalDefined(nor))
        {
            vec3 refl = reflect(rd, nor);
            vec3 matColor = colorspace(pos);
            vec3 toL = normalize(LIGHT_P - pos);
            col = matColor * (.9 * clamp(dot(refl, vec3(.6, -.8, .4)), 0., 1.))
                + matColor * (1.4 * clamp(dot(refl, vec3(-.7, 1., .4)), 0., 1.))
                + 10. * matColor * clamp(dot(refl, toL), 0., 1.) * mix(0., gather, .2);
            col *= ambientOcclusion(pos, nor);
        }
    }
    col += vec3(.6, .6, 1.) * (gather + gatherB);
    col = tanhSat(col * col);
    fragColor = vec4(col, 1.);
}
#endif
