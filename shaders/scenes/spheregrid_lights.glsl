#version 430
// Spheregrid lights: a cubic lattice of small spheres, each trimmed by the rounded cube of
// its cell, whose radii come from a drifting plasma field inside a thick spherical band
// about the origin. The six-lobed lamp lights it, shadows it and fills the air with light.

// Lamp
#define LIGHT_S .01
#define LIGHT_CONE .3
#define LIGHT_AMT 5.
#define LIGHT_FALLOFF 6.
#define LIGHT_BLOB_AMT 5.
#define SHADOW_STEPS 150
#define SHADOW_HIT 1e-5
// Cells whose centre is 1/1.35 or more from the origin hold no sphere, and a point past .79
// sees only such cells (its own and the neighbour are within .047 of it). All that is left
// there are the empty cells' centre points, which a ray all but never passes within
// SHADOW_HIT of.
#define SHADOW_BOUND .79
#define SHADOW_OUTER_MAP emptyGrid
#define LAMP_SHADOW_SAMPLES 5
#define LAMP_SHADOW_GAIN 1.
// The surface's shadow samples keep their own rays under the map light: a map resolves no
// shadow of spheres this small.

// Primary march and light gather
#define MARCH_STEPS 300
#define MARCH_HIT 2e-5
#define MARCH_FAR 2.5
#define GATHER_STEP .15
#define GATHER_JITTER (.08*.15)

// Surface
#define NORMAL_EPS 5e-5
#define AO_DIST .075
#define AO_FALLOFF .9
#define AO_LOW .05

// Lattice
#define cellSize .025
#define halfCellSize .0125
#define cellRadius .0175
#define rounding .005

#define HASHSCALE1 .1031
#define ROTATE_X_TIMED
#define ROTATE_Z_TIMED
#define USE_BOX_ROUNDED

float emptyGrid(vec3 p);

#include "common/blocks.glsl"

// Drifting plasma, between .5^(1/4) and 3^(1/4).
float spacePlasma(vec3 x)
{
    x = (x + vec3(sin(iTime * .01) * 10.)) * 10.;
    float s = sin(x.x * 1.8) + sin(iTime * .03 + x.y * .3) * cos(x.x + x.z * 1.4)
            + sin(x.y * 3. - x.x * 1.5 + iTime * .04);
    return sqrt(sqrt(clamp(s, .5, 5.)));
}

// Sphere radius of the cell centred at c: the plasma's drop along the diagonal, windowed to
// a band about the origin (0 at the origin and from r = 1/1.35 on), capped at cellRadius.
float sphereSize(vec3 c)
{
    float d = max(0., spacePlasma(c) - spacePlasma(c + vec3(.06)));
    float r = length(c);
    // pow(u, 7.) and pow(v, 1.5) as products and a square root: cheaper, equal within
    // rounding.
    float u = min(1., r * 2.75);
    float u2 = u * u;
    float v = (1. - min(1., r * 1.35)) * (u2 * u2 * u2 * u);
    float w = v * sqrt(v);
    return max(0., min(cellRadius, d * w));
}

// A sphere of radius s cut by its cell's rounded cube; q is the offset from the centre.
float cell(vec3 q, float s)
{
    return max(length(q) - s, box(q, vec3(halfCellSize)));
}

// Outward normal of the cell face nearest to q along the line of rd, faces behind q
// counting as well as those ahead. Ties go to the face earlier in the order +x, +y, +z,
// -x, -y, -z, and a 0/0 distance (q on the face plane of an axis that rd does not move
// along) never wins, so the result is always one of the six axis vectors: at least one
// component of the unit vector rd is 1/sqrt(3) or more, which keeps the least distance
// below .05, far under the starting bound.
vec3 closestFacePD(vec3 q, vec3 rd)
{
    vec3 P = abs((halfCellSize - q) / rd);
    vec3 N = abs((-halfCellSize - q) / rd);
    float best = 1e30;
    vec3 face = vec3(1., 0., 0.);
    if (P.x < best) { best = P.x; face = vec3(1., 0., 0.); }
    if (P.y < best) { best = P.y; face = vec3(0., 1., 0.); }
    if (P.z < best) { best = P.z; face = vec3(0., 0., 1.); }
    if (N.x < best) { best = N.x; face = vec3(-1., 0., 0.); }
    if (N.y < best) { best = N.y; face = vec3(0., -1., 0.); }
    if (N.z < best) { best = N.z; face = vec3(0., 0., -1.); }
    return face;
}

// The point's own cell and the one neighbour across the face the camera ray's line meets
// first: the camera ray, even when map probes in another direction. With sized false every
// sphere is taken as empty, which all are past SHADOW_BOUND.
float sphereGrid(vec3 x, bool sized)
{
    vec3 c = cellSize * round(x / cellSize);
    vec3 q = x - c;
    float own = cell(q, sized ? sphereSize(c) : 0.);
    vec3 c2 = c + cellSize * closestFacePD(q, raydirection);
    float other = cell(x - c2, sized ? sphereSize(c2) : 0.);
    return min(other, own);
}

float map(vec3 p)
{
    return sphereGrid(p, true);
}

// map outside the shadow bound, without the plasma.
float emptyGrid(vec3 p)
{
    return sphereGrid(p, false);
}

vec3 colorspace(vec3 x)
{
    return vec3(sin(x.x) + sin(x.y * 3.2), .4, 1. - .5 * sin(.3 * x.z));
}

// The frame's camera and lamp; rd is the ray of screen point p.
vec3 sceneFrame(vec2 p, out vec3 rd)
{
    float a = .1 * iTime + cos(iTime * .02);
    vec3 ro = vec3(cos(a) * .5, .76, sin(a) * .5);
    rayorigin = ro;

    rd = lookAtRay(ro, target, vec3(0., cos(iTime * .1) * .6, sin(iTime * .06) * .5), 1., p);
    raydirection = rd;

    LIGHT_P = sin(iTime * .07) * vec3(.5) + ro * .65;
    lampRig(rotate_x() * rotate_z());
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
        if (normalDefined(nor))
        {
            vec3 refl = reflect(rd, nor);
            vec3 matColor = colorspace(pos * 2.);
            vec3 toL = normalize(LIGHT_P - pos);
            float directLight = lampShadow(lastPos, LIGHT_P);
            col = matColor * (.4 * clamp(dot(refl, vec3(.6, .8, .4)), 0., 1.))
                + matColor * (.4 * clamp(dot(refl, vec3(.7, 1., .4)), 0., 1.))
                + 8. * matColor * clamp(dot(refl, toL), 0., 1.) * mix(directLight, gather, .2);
            col *= ambientOcclusion(pos, nor);
        }
    }

    // The material's red can outweigh the light and leave a negative base; it is held at 0
    // so that the power is defined (the target would store 0 there anyway).
    col = tanhSat(pow(max(col + vec3(.6, .6, 1.) * (gather + gatherB), 0.), vec3(1.8)));
    fragColor = vec4(col, 1.);
}
#endif
