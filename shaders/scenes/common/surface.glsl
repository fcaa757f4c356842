// Surface normal and ambient occlusion, both probing map.
//
// Must define: NORMAL_EPS, the offset of calcNormal's four probes.
// May define AO_DIST, AO_FALLOFF and AO_LOW together to get ambientOcclusion(p, n) with
// those values fixed; without them the form is ambientOcclusion(p, n, maxDist, falloff)
// with a lower bound of 0.
// Profiling copies (never the show's programs) may define PROFILE_SKIP_NORMAL and
// PROFILE_SKIP_OCCLUSION, which make the normal and the occlusion taps constants.

// Unit normal at pos from four tetrahedral probes. Where all four distances are equal (a
// flat stretch of the field, e.g. a clamped floor deep inside a solid) the weighted sum is
// the zero vector and has no direction: calcNormal then returns vec3(0.), and a scene
// leaves out its surface terms for such a point (see normalDefined), rather than let the
// driver's NaN handling decide the pixel. The test is on the squared length, so a sum too
// small to normalise in single precision counts as zero too.
vec3 calcNormal(vec3 pos)
{
#if defined(PROFILE_SKIP_NORMAL)
    return vec3(.6, .8, 0.);
#endif
    const float k = .5773;
    const vec3 e1 = vec3(k, -k, -k);
    const vec3 e2 = vec3(-k, -k, k);
    const vec3 e3 = vec3(-k, k, -k);
    const vec3 e4 = vec3(k, k, k);
    vec3 g = e1 * map(pos + e1 * NORMAL_EPS) + e2 * map(pos + e2 * NORMAL_EPS)
           + e3 * map(pos + e3 * NORMAL_EPS) + e4 * map(pos + e4 * NORMAL_EPS);
    return dot(g, g) > 0. ? normalize(g) : vec3(0.);
}

// False for calcNormal's zero result: the point faces nowhere, its surface terms are 0 and
// the pixel shows only the light in the air.
bool normalDefined(vec3 nor)
{
    return nor != vec3(0.);
}

// Five taps along the normal at fixed lengths hash(i) * D (the first at the point itself).
float occlusionSum(vec3 p, vec3 n, float D, float F)
{
#if defined(PROFILE_SKIP_OCCLUSION)
    return 1.;
#endif
    float ao = 0.;
    for (int i = 0; i < 5; i++)
    {
        float l = hash(float(i)) * D;
        ao += (l - max(map(p + n * l), 0.)) / D * F;
    }
    return ao;
}

#if defined(AO_DIST)
float ambientOcclusion(vec3 p, vec3 n)
{
    return clamp(1. - occlusionSum(p, n, AO_DIST, AO_FALLOFF) / 5., AO_LOW, 1.);
}
#else
float ambientOcclusion(vec3 p, vec3 n, float maxDist, float falloff)
{
    return clamp(1. - occlusionSum(p, n, maxDist, falloff) / 5., 0., 1.);
}
#endif
