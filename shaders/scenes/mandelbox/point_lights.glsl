// The grid of coloured point lights of the mandelbox scenes, seen through a flowing sine
// distortion: the search for the nearest light, its glow in the air and the light it
// throws on a surface.
//
// Must define: POINT_LIGHT_GRID (the grid runs from -POINT_LIGHT_GRID to POINT_LIGHT_GRID
// in x and z), POINT_LIGHT_S, POINT_LIGHT_FALLOFF, POINT_LIGHT_AMOUNT, WAVE_STEPS,
// WAVE_FREQ, WAVE_AMP, WAVE_EXP, WAVE_VELOCITY. sphere(p, s) and hash must exist.
// May define:
//   REPEAT: a cell size; the searched point is first folded into the cell about the origin;
//   POINT_LIGHT_FLASH(n): the brightness of light number n (default: always full).
// Profiling copies (never the show's programs) may define PROFILE_SKIP_POINT_LIGHTS, which
// leaves the glow out and makes the surface's point light a constant.

vec3 waveDistort(vec3 q)
{
    float f = WAVE_FREQ;
    for (float i = 0.; i < WAVE_STEPS; i++)
    {
        vec3 s = sin(q * f - WAVE_VELOCITY * iTime * 2.);
        q += WAVE_AMP * s.yzx / f;
        f *= WAVE_EXP;
    }
    return q;
}

// The counter of the run from -POINT_LIGHT_GRID to POINT_LIGHT_GRID in steps of step that
// lies nearest to v (the earlier one on a tie); index receives its number in the run and
// count the run's length. The counters are summed in single precision, as the grid's are.
float nearestCounter(float v, float step, out float index, out float count)
{
    float nearest = 0.;
    float gap = 1e8;
    index = 0.;
    count = 0.;
    for (float x = -POINT_LIGHT_GRID; x <= POINT_LIGHT_GRID; x += step)
    {
        float e = abs(x - v);
        if (e < gap)
        {
            gap = e;
            nearest = x;
            index = count;
        }
        count++;
    }
    return nearest;
}

// Distance from the distorted p to the nearest grid light; col receives that light's
// colour and spherep its undistorted centre. The centres at height .5 come from counters
// summed in single precision (the third column lies at -0.19999981, not -0.2). The lights
// are numbered column by column along x, each column along z. The distance grows with the
// gap in x and the gap in z alone, so the nearest light stands in the nearest column and
// the nearest row, and taking the earlier of each on a tie keeps the lower-numbered light.
float pointlightmap(vec3 p, out vec3 col, out vec3 spherep)
{
#if defined(REPEAT)
    vec3 q = p - REPEAT * round(p / REPEAT);
#else
    vec3 q = p;
#endif
    q = waveDistort(q);
    float column, columns, row, rows;
    float x = nearestCounter(q.x, 4.9, column, columns);
    float y = nearestCounter(q.z, 5.8, row, rows);
    spherep = vec3(x, .5, y);
    col = vec3(abs(sin(x + y)), abs(sin(y - x * 2.2)), abs(cos(2. * y + x)));
#if defined(POINT_LIGHT_FLASH)
    col *= POINT_LIGHT_FLASH(column * rows + row);
#endif
    return sphere(spherep - q, 1e-10);
}

// Glow of the point lights along the camera ray, summed over the gather samples.
vec3 glow = vec3(0.);

// One gather sample s: the nearest light glows within POINT_LIGHT_S of it, and only seen
// from samples past its centre. Not weighted by the gather step.
void pointLightGlow(vec3 s, vec3 rd)
{
#if defined(PROFILE_SKIP_POINT_LIGHTS)
    return;
#endif
    vec3 c, cp;
    float d = pointlightmap(s, c, cp);
    if (dot(s - cp, rd) > 0.)
        glow += (1. - min(1., d / POINT_LIGHT_S)) * c;
}

// Light of the grid reflected at the surface point pos along refl: four lights found near
// pos, each with an inverse-square falloff that only the final tone curve limits.
vec3 pointLightShading(vec3 pos, vec3 refl)
{
#if defined(PROFILE_SKIP_POINT_LIGHTS)
    return vec3(.1);
#endif
    vec3 pointlights = vec3(0.);
    for (int j = 0; j < 4; j++)
    {
        vec3 c, cp;
        pointlightmap(pos + hash(7.235792 * float(j)) * vec3(POINT_LIGHT_S), c, cp);
        vec3 toPL = cp - pos;
        float d = length(toPL);
        pointlights += c * clamp(dot(refl, normalize(toPL)), 0., 1.) * (POINT_LIGHT_FALLOFF / (d * d));
    }
    return pointlights / 4.;
}
