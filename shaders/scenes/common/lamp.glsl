// The six-lobed spot lamp: its rig, the shadowed light it sends to a point, and the soft
// shadow samples of a lit surface.
//
// Must define: LIGHT_S, LIGHT_CONE, LIGHT_AMT, LIGHT_FALLOFF (LIGHT_BLOB_AMT is read by the
// light gather), and SHADOW_STEPS, SHADOW_HIT: the step budget and hit threshold of the
// shadow march.
// May define:
//   LIGHT_ENVELOPE: the beat envelope of reach and strength (default revsaw());
//   LIGHT_REPEAT: a cell size; the lit point is first folded into the cell about the origin;
//   LAMP_SHADOW_SAMPLES and LAMP_SHADOW_GAIN: K and G of lampShadow, which exists only then;
//   LAMP_SHADOW_FROM_MAP: with the map light (LIGHT_FROM_MAP), lampShadow reads the lamp map
//     too (see lamp_map.glsl), the lamp moved by up to LIGHT_S taken as seeing what the
//     lamp sees;
//   SHADOW_BOUND: the radius of a ball about the origin outside which map has nothing a
//     shadow ray can hit; the march ends unshadowed as soon as the rest of the ray stays
//     outside it, since no later step can hit then;
//   SHADOW_OUTER_MAP(p): with SHADOW_BOUND, a cheaper function equal to map(p) at every p
//     outside the ball, used while the ray is still on its way in (declared before this
//     block; a prototype will do).
// Profiling copies (never the show's programs) may define PROFILE_SKIP_GATHER_SHADOWS, which
// takes the shadow march out of the light gather's samples only, and PROFILE_SKIP_LAMP_SHADOW,
// which makes lampShadow a constant.

#ifndef LIGHT_ENVELOPE
#define LIGHT_ENVELOPE revsaw()
#endif

// The lobe axes are the columns of m: LIGHT_DIR1..3 = m * x, m * y, m * z.
void lampRig(mat3 m)
{
    LIGHT_DIR1 = m * vec3(1., 0., 0.);
    LIGHT_DIR2 = m * vec3(0., 1., 0.);
    LIGHT_DIR3 = m * vec3(0., 0., 1.);
}

#if defined(SHADOW_BOUND)
// True when the ray from s along the unit direction w stays outside the bounding ball: the
// squared distance from the origin of its nearest point (s itself when moving away, else
// the foot of the perpendicular) exceeds the bound's square.
bool shadowRayPassesBy(vec3 s, vec3 w)
{
    float ahead = min(0., dot(s, w));
    return dot(s, s) - ahead * ahead > SHADOW_BOUND * SHADOW_BOUND;
}
#endif

#if defined(PROFILE_SKIP_GATHER_SHADOWS)
// True while the light gather samples: tracelight then leaves its shadow march out.
bool profileUnshadowed = false;
#endif

// A point with LIGHT_REPEAT folded into the cell about the origin (the lamp's own cell).
vec3 lampCell(vec3 p)
{
#if defined(LIGHT_REPEAT)
    return p - LIGHT_REPEAT * round(p / LIGHT_REPEAT);
#else
    return p;
#endif
}

// The unshadowed lamp light at p from a lamp at lightP: 0 past the reach or outside every
// lobe. q receives p in the lamp's cell and w the unit direction from q to the lamp.
float lampLight(vec3 p, vec3 lightP, out vec3 q, out vec3 w)
{
    float r = LIGHT_ENVELOPE;
    float R = mix(LIGHT_FALLOFF / 2., LIGHT_FALLOFF, r);
    float A = mix(LIGHT_AMT / 2., LIGHT_AMT, r);
    q = lampCell(p);
    vec3 v = lightP - q;
    float d = length(v);
    w = vec3(0.);
    if (d > R)
        return 0.;
    w = normalize(v);

    // Each lobe weighs from 0 at its cone's edge up to LIGHT_CONE on its axis.
    float c = 1. - LIGHT_CONE;
    A *= max(0., dot(LIGHT_DIR1, -w) - c) + max(0., dot(-LIGHT_DIR1, -w) - c)
       + max(0., dot(LIGHT_DIR2, -w) - c) + max(0., dot(-LIGHT_DIR2, -w) - c)
       + max(0., dot(LIGHT_DIR3, -w) - c) + max(0., dot(-LIGHT_DIR3, -w) - c);
    if (A == 0.)
        return 0.;
    float f = 1. - min(R, d) / R;
    return f * f * A;
}

// The shadow march from q along the unit direction w, up to steps steps: true when it
// meets a surface, with t set to the distance it went. It has no length limit: a ray
// towards the lamp runs on past it, so a surface beyond the lamp on the same line shadows
// q as well. A march that makes all its steps without a hit counts as no hit.
bool shadowRayHits(vec3 q, vec3 w, int steps, out float t)
{
    t = 0.;
    int i = 0;
#if defined(SHADOW_OUTER_MAP)
    // The same steps as with map while the ray is outside the ball, at less cost.
    for (; i < steps; i++)
    {
        vec3 s = q + t * w;
        if (dot(s, s) <= SHADOW_BOUND * SHADOW_BOUND)
            break;
        if (shadowRayPassesBy(s, w))
            return false;
        float h = SHADOW_OUTER_MAP(s);
        if (h < SHADOW_HIT)
            return true;
        t += h;
    }
#endif
    for (; i < steps; i++)
    {
        vec3 s = q + t * w;
#if defined(SHADOW_BOUND)
        if (shadowRayPassesBy(s, w))
            return false;
#endif
        float h = map(s);
        if (h < SHADOW_HIT)
            return true;
        t += h;
    }
    return false;
}

// Lamp light reaching p from a lamp at lightP, shadow included: the shadow ray marched
// from p towards the lamp.
float tracelight(vec3 p, vec3 lightP)
{
    vec3 q, w;
    float lit = lampLight(p, lightP, q, w);
    if (lit == 0.)
        return 0.;
#if defined(PROFILE_SKIP_GATHER_SHADOWS)
    if (profileUnshadowed)
        return lit;
#endif
    float t;
    return shadowRayHits(q, w, SHADOW_STEPS, t) ? 0. : lit;
}

#if defined(LIGHT_FROM_MAP) && defined(LAMP_SHADOW_FROM_MAP)
float tracelightFromMap(vec3 p, vec3 lightP);  // lamp_map.glsl
#define LAMP_SHADOW_LIGHT tracelightFromMap
#else
#define LAMP_SHADOW_LIGHT tracelight
#endif

#if defined(LAMP_SHADOW_SAMPLES)
// Soft lamp shadow seen from from (the primary march's last position): the lamp moved
// along (1, 1, 1) by up to LIGHT_S, sample 0 at the lamp itself.
float lampShadow(vec3 from, vec3 lightP)
{
#if defined(PROFILE_SKIP_LAMP_SHADOW)
    return .5;
#endif
    float sum = 0.;
    for (int j = 0; j < LAMP_SHADOW_SAMPLES; j++)
        sum += tanhSat(LAMP_SHADOW_LIGHT(from, lightP + hash(7.235792 * float(j)) * vec3(LIGHT_S)) * LAMP_SHADOW_GAIN);
    return (1. / float(LAMP_SHADOW_SAMPLES)) * sum;
}
#endif
