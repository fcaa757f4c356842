// The primary march and the light gathered in the air along the ray.
//
// Must define: MARCH_STEPS, MARCH_HIT, MARCH_FAR (step budget, hit threshold, far limit)
// and GATHER_STEP, the spacing of the gather samples.
// May define:
//   MARCH_STEP_LIMIT: the longest single step (default: the step is the distance itself);
//   GATHER_JITTER: scale of the per-pixel start offset of the gather (default: none);
//   GATHER_SAMPLE_EXTRA(s, rd): a statement run at every gather sample after the lamp
//     terms, with the sample position s and the ray direction rd (for instance the
//     point-light glow); what it calls must be declared before this block (a prototype
//     will do).
// Profiling copies (never the show's programs) may define PROFILE_SKIP_GATHER, which makes the
// gather a constant, and PROFILE_SKIP_GATHER_SHADOWS (see the lamp block).

// Distance along the ray from ro in direction rd to the surface; a hit when the result is
// below MARCH_FAR, which includes a ray whose budget ran out. lastPos receives the sample
// of the last step that neither hit nor passed the far limit (ro if there was none), so it
// lies at least MARCH_HIT from every surface.
float march(vec3 ro, vec3 rd, out vec3 lastPos)
{
    float an = 0.;
    lastPos = ro;
    for (int i = 0; i < MARCH_STEPS; i++)
    {
        vec3 pos = ro + an * rd;
        float h = map(pos);
        if (h < MARCH_HIT)
            break;
#if defined(MARCH_STEP_LIMIT)
        an += min(MARCH_STEP_LIMIT, h);
#else
        an += h;
#endif
        if (an > MARCH_FAR)
            break;
        lastPos = pos;
    }
    return an;
}

// Light-shaft brightness and lamp glow of the pixel, weighted by the step and not averaged.
float gather, gatherB;

// Samples the ray from ro along rd up to the distance an towards the lamp at L.
void lightGather(vec3 ro, vec3 rd, float an, vec3 L)
{
#if defined(PROFILE_SKIP_GATHER)
    gather = .5;
    gatherB = .25;
    return;
#endif
#if defined(GATHER_JITTER)
    float j = hash(gl_FragCoord.x + gl_FragCoord.y * (-gl_FragCoord.x)) * GATHER_JITTER;
#else
    float j = 0.;
#endif
    gather = 0.;
    gatherB = 0.;
#if defined(PROFILE_SKIP_GATHER_SHADOWS)
    profileUnshadowed = true;
#endif
    // The jitter enters twice: in the start value and again in every sample position.
    for (float t = j; t < an; t += GATHER_STEP)
    {
        vec3 s = ro + rd * (t + j);
        gather += GATHER_LIGHT(s, L) * GATHER_STEP;
        // Glow only from samples past the point of the ray nearest to the lamp.
        if (dot(s - L, rd) > 0.)
        {
            vec3 toL = L - s;
            gatherB += LIGHT_BLOB_AMT * tanhSat(LIGHT_S / dot(toL, toL)) * GATHER_STEP;
        }
#if defined(GATHER_SAMPLE_EXTRA)
        GATHER_SAMPLE_EXTRA(s, rd);
#endif
    }
#if defined(PROFILE_SKIP_GATHER_SHADOWS)
    profileUnshadowed = false;
#endif
}
