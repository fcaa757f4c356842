// The lamp map: for every direction a lobe of the lamp reaches, the distance from the lamp
// to the first surface along it, marched once a frame from the lamp's side (the lamp map
// pass) and read by the light gather in place of a shadow ray for every sample.
//
// Layout: the directions lie on the six faces of a cube turned with the lobe axes. Face k
// (0 to 5) is about axis k % 3 (LIGHT_DIR1, LIGHT_DIR2, LIGHT_DIR3), the positive one for
// k < 3. The faces sit side by side, three a row and two rows, each S x S texels, and
// cover the square of half-side lampMapExtent() on the face's plane at distance 1 from the
// lamp: the lobe's cone, or the whole face where the cone is wider. A texel holds the
// distance as float bits, LAMP_MAP_NO_HIT where the march met nothing.
//
// May define:
//   LIGHT_FROM_MAP: the gather reads the map (texture unit 2) instead of marching;
//   LAMP_MAP_STEPS: the step budget of the map's march (default SHADOW_STEPS).

#ifndef LAMP_MAP_STEPS
#define LAMP_MAP_STEPS SHADOW_STEPS
#endif

// What a texel holds when its march made all its steps or left the scene: like today's
// shadow rays that give up, such a direction counts as lit.
#define LAMP_MAP_NO_HIT 1e30

// Tangent of a lobe's half-angle: the cone reaches this far on a face's plane.
float lampConeReach()
{
    float c = 1. - LIGHT_CONE;
    return sqrt(1. - c * c) / c;
}

float lampMapExtent()
{
    return min(1., lampConeReach());
}

// The lower left texel of face k in a map of S x S faces.
ivec2 lampFaceOrigin(int k, int S)
{
    return ivec2(k % 3, k / 3) * S;
}

// The lamp-frame vector of face k at face coordinates st.
vec3 lampFaceVector(int k, vec2 st)
{
    float side = k < 3 ? 1. : -1.;
    int axis = k % 3;
    if (axis == 0)
        return vec3(side, st.x, st.y);
    if (axis == 1)
        return vec3(st.y, side, st.x);
    return vec3(st.x, st.y, side);
}

// The face a world direction falls on, and its coordinates there (st).
int lampFace(vec3 u, out vec2 st)
{
    vec3 r = vec3(dot(u, LIGHT_DIR1), dot(u, LIGHT_DIR2), dot(u, LIGHT_DIR3));
    vec3 a = abs(r);
    if (a.x >= a.y && a.x >= a.z)
    {
        st = r.yz / a.x;
        return r.x < 0. ? 3 : 0;
    }
    if (a.y >= a.z)
    {
        st = r.zx / a.y;
        return r.y < 0. ? 4 : 1;
    }
    st = r.xy / a.z;
    return r.z < 0. ? 5 : 2;
}

#if defined(LIGHT_FROM_MAP)
layout(binding=2) uniform highp usampler2D iLampMap;

// The share of the four texels about st on face k (weighed as a bilinear read would) whose
// first surface lies at d or further.
float lampMapReaches(int k, vec2 st, float d)
{
    int S = textureSize(iLampMap, 0).y / 2;
    ivec2 origin = lampFaceOrigin(k, S);
    vec2 f = clamp((st / lampMapExtent() * .5 + .5) * float(S) - .5, vec2(0.), vec2(float(S - 1)));
    ivec2 i0 = ivec2(floor(f));
    ivec2 i1 = min(i0 + 1, ivec2(S - 1));
    vec2 b = f - vec2(i0);
    float d00 = uintBitsToFloat(texelFetch(iLampMap, origin + i0, 0).r);
    float d10 = uintBitsToFloat(texelFetch(iLampMap, origin + ivec2(i1.x, i0.y), 0).r);
    float d01 = uintBitsToFloat(texelFetch(iLampMap, origin + ivec2(i0.x, i1.y), 0).r);
    float d11 = uintBitsToFloat(texelFetch(iLampMap, origin + i1, 0).r);
    vec4 seen = vec4(greaterThanEqual(vec4(d00, d10, d01, d11), vec4(d)));
    return mix(mix(seen.x, seen.y, b.x), mix(seen.z, seen.w, b.x), b.y);
}

// Lamp light reaching p from a lamp at lightP, the shadow read from the map: p is lit when
// nothing lies between it and the lamp and nothing lies beyond the lamp on the same line,
// as a shadow ray without a length limit finds.
float tracelightFromMap(vec3 p, vec3 lightP)
{
    vec3 q, w;
    float lit = lampLight(p, lightP, q, w);
    if (lit == 0.)
        return 0.;
    vec2 st;
    int k = lampFace(-w, st);
    float toward = lampMapReaches(k, st, length(lightP - q));
    if (toward == 0.)
        return 0.;
    // The way on past the lamp: the opposite face, mirrored.
    return lit * toward * lampMapReaches(k < 3 ? k + 3 : k - 3, -st, LAMP_MAP_NO_HIT);
}
#define GATHER_LIGHT tracelightFromMap
#else
#define GATHER_LIGHT tracelight
#endif
