#version 430
// Evaluates one scene building block per draw for the block tests. The test inserts the
// scene macros of a variant after the version line; `probe` picks the block, a to d carry
// its arguments and `field` picks the distance field that map returns.

layout(location=2) uniform int probe;
layout(location=3) uniform vec4 a;
layout(location=4) uniform vec4 b;
layout(location=5) uniform vec4 c;
layout(location=6) uniform vec4 d;
layout(location=7) uniform int field;
layout(location=8) uniform vec4 fieldParam;

#if defined(GATHER_SAMPLE_EXTRA)
int sampleCount = 0;
vec3 firstSample = vec3(0.);
void recordSample(vec3 s, vec3 rd);
#endif

#include "../../shaders/scenes/common/blocks.glsl"

#if defined(GATHER_SAMPLE_EXTRA)
void recordSample(vec3 s, vec3 rd)
{
    if (sampleCount == 0)
        firstSample = s;
    sampleCount++;
}
#endif

// 0: nothing near; 1: the half-space dot(p, n) < w, with fieldParam = (n, w);
// 2: the constant fieldParam.x everywhere (a flat stretch of a field).
float map(vec3 p)
{
    if (field == 1)
        return dot(p, fieldParam.xyz) - fieldParam.w;
    if (field == 2)
        return fieldParam.x;
    return 1e3;
}

mat3 timedRotation(int which)
{
#if defined(ROTATE_X_TIMED)
    if (which == 0) return rotate_x();
#endif
#if defined(ROTATE_Z_TIMED)
    if (which == 2) return rotate_z();
#endif
    return mat3(0.);
}

mat3 angleRotation(int which, float angle)
{
#if defined(ROTATE_X_ANGLE)
    if (which == 0) return rotate_x(angle);
#endif
#if defined(ROTATE_Y_ANGLE)
    if (which == 1) return rotate_y(angle);
#endif
#if defined(ROTATE_Z_ANGLE)
    if (which == 2) return rotate_z(angle);
#endif
    return mat3(0.);
}

vec4 evaluate()
{
    if (probe == 0)
        return vec4(hash(a.x));
    if (probe == 1)
#if defined(REVSAW_WITH_BEATS)
        return vec4(revsaw(a.x));
#else
        return vec4(revsaw());
#endif
    if (probe == 2)  // a.x: angle, a.y: axis 0..2, a.z: 1 for the timed form; b: vector
        return vec4((a.z > 0. ? timedRotation(int(a.y)) : angleRotation(int(a.y), a.x)) * b.xyz, 0.);
    if (probe == 3)  // sphere, box (slab or rounded to half-size b)
    {
        vec4 r = vec4(0.);
#if defined(USE_SPHERE)
        r.x = sphere(a.xyz, a.w);
#endif
#if defined(USE_BOX_SLAB)
        r.y = box(a.xyz);
#endif
#if defined(USE_BOX_ROUNDED)
        r.y = box(a.xyz, b.xyz);
#endif
        return r;
    }
    if (probe == 4)  // tracelight(a, b) with the lobes along the axes
    {
        lampRig(mat3(1.));
        return vec4(tracelight(a.xyz, b.xyz));
    }
    if (probe == 5)  // lamp rig of rotate_x(a.x) * rotate_z(a.y) (timed forms when a.z > 0)
    {
        mat3 m = a.z > 0. ? timedRotation(0) * timedRotation(2)
                          : angleRotation(0, a.x) * angleRotation(2, a.y);
        lampRig(m);
        int i = int(a.w);
        return vec4(i == 0 ? LIGHT_DIR1 : i == 1 ? LIGHT_DIR2 : LIGHT_DIR3, 0.);
    }
    if (probe == 6)  // march(a, b)
    {
        vec3 lastPos;
        float an = march(a.xyz, b.xyz, lastPos);
        return vec4(an, lastPos);
    }
    if (probe == 7)
    {
        vec3 n = calcNormal(a.xyz);
        return vec4(n, normalDefined(n) ? 1. : 0.);
    }
    if (probe == 8)
#if defined(AO_DIST)
        return vec4(ambientOcclusion(a.xyz, b.xyz));
#else
        return vec4(ambientOcclusion(a.xyz, b.xyz, a.w, b.w));
#endif
    if (probe == 9)  // light gather from a along b up to a.w, lamp at c, lobes along the axes
    {
        lampRig(mat3(1.));
        lightGather(a.xyz, b.xyz, a.w, c.xyz);
#if defined(GATHER_SAMPLE_EXTRA)
        return vec4(gather, gatherB, float(sampleCount), dot(firstSample - a.xyz, b.xyz));
#else
        return vec4(gather, gatherB, 0., 0.);
#endif
    }
    if (probe == 10)  // lamp shadow samples from a, lamp at b, lobes along the axes
    {
        lampRig(mat3(1.));
#if defined(LAMP_SHADOW_SAMPLES)
        return vec4(lampShadow(a.xyz, b.xyz));
#else
        return vec4(-1.);
#endif
    }
    if (probe == 11)  // look-at camera: ro a, aim b, up c, weight a.w, screen point d.xy
    {
        vec3 f;
        vec3 rd = lookAtRay(a.xyz, b.xyz, c.xyz, a.w, d.xy, f);
        return d.z > 0. ? vec4(f, 0.) : vec4(rd, 0.);
    }
    if (probe == 12)
        return vec4(tanhSat(a.x), tanhSat(a.yzw));
    if (probe == 13)
        return vec4(screenPoint(), 0., 0.);
    return vec4(-1.);
}

void main()
{
    fragColor = evaluate();
}
