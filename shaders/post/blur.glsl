#version 440
// The glow of the bloom: the bright parts of the scene, gathered over a wide square
// with a cone-shaped weight and a strong gain. Drawn over the quarter-size glow target.
//
// When both sides of the frame are multiples of 4, every tap of every glow pixel lands on
// one grid of 0.8 scene pixels (taps step by 4.8 scene pixels, glow pixels by 4). The
// host then draws this program three times: over the tap grid (iPass 1), soft-clipping
// the scene there once; over the row sums (iPass 3), summing each glow column's taps
// along one grid row with each of the few weight profiles whose products make up the cone
// (blur_basis.glsl); and over the glow target (iPass 2), summing those down the column.
// Otherwise it draws the taps directly (iPass 0).
//
// The scene may fill only the lower-left part of its texture (drawn at a scale of the
// frame): iSceneFraction says which. Coordinates run over that part, and past its right
// and top edges they stop there, where the host keeps a black column and row, so that the
// part reads as a whole texture with the legacy clamp would.

layout(location=0) out vec4 fragColor;
// The row sums of iPass 3: five weight profiles of three colours each, packed in order.
layout(location=1) out vec4 fragRows1;
layout(location=2) out vec4 fragRows2;
layout(location=3) out vec4 fragRows3;
layout(location=0) uniform vec3 iResolution;  // the glow target's size
layout(location=3) uniform int iPass;         // 0: direct; 1: the tap grid; 3: row sums; 2: the glow from them
layout(location=4) uniform vec3 iSceneFraction;  // the part of the scene texture drawn (x, y)
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour
layout(binding=1) uniform sampler2D iChannel1;  // the tap grid (iPass 3)
layout(binding=2) uniform sampler2D iRows0;     // the row sums (iPass 2)
layout(binding=3) uniform sampler2D iRows1;
layout(binding=4) uniform sampler2D iRows2;
layout(binding=5) uniform sampler2D iRows3;

#include "blur_basis.glsl"

// The grid point that the first tap of glow pixel 0 falls on is 150 grid steps in.
const float GRID_ORIGIN = 150.;

// The scene colour where it is bright; faded out below luma .85, black at .65 and under.
vec3 getSoftClipped(vec2 uv)
{
    vec3 c = texture(iChannel0, min(uv, 1.) * iSceneFraction.xy).rgb;
    float luma = c.x * .3 + c.y * .59 + c.z * .11;
    return c * smoothstep(.65, .85, luma);
}

// 51 x 51 taps, 6 glow pixels a grid unit. The counters accumulate their step, so the
// last value of each lies just under 5. The weight is not clamped: it dips slightly
// below 0 at the corner taps. The sum is divided by the tap count, not the weights.
vec3 getBlur(vec2 uv)
{
    vec2 px = 6. / iResolution.xy;
    vec3 sum = vec3(0.);
    float count = 0.;
    for (float x = -5.; x < 5.; x += .2)
    {
        for (float y = -5.; y < 5.; y += .2)
        {
            float w = 1. - length(vec2(x, y)) / 7.;
            sum += 8.5 * getSoftClipped(uv + vec2(x, y) * px) * w;
            count += 1.;
        }
    }
    return sum / count;
}

// Tap (k, l) of glow pixel (i, j) is grid point 5 (i, j) + 6 (k, l). Row sum (i, m) holds,
// for each profile r, the sum over k of BLUR_BASIS[r][k] times grid point (5 i + 6 k, m).
void writeRowSums()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 rows[BLUR_RANK];
    for (int r = 0; r < BLUR_RANK; ++r)
        rows[r] = vec3(0.);
    for (int k = 0; k < BLUR_TAPS; ++k)
    {
        vec3 tap = texelFetch(iChannel1, ivec2(5 * p.x + 6 * k, p.y), 0).rgb;
        for (int r = 0; r < BLUR_RANK; ++r)
            rows[r] += BLUR_BASIS[r * BLUR_TAPS + k] * tap;
    }
    fragColor = vec4(rows[0], rows[1].x);
    fragRows1 = vec4(rows[1].yz, rows[2].xy);
    fragRows2 = vec4(rows[2].z, rows[3]);
    fragRows3 = vec4(rows[4], 0.);
}

// The weighted sum of glow pixel (i, j)'s taps: its column's row sums at rows 5 j + 6 l,
// each profile weighted once more along l. Scaled as the direct blur scales its sum.
vec3 getBlurFromRows()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.);
    for (int l = 0; l < BLUR_TAPS; ++l)
    {
        ivec2 q = ivec2(p.x, 5 * p.y + 6 * l);
        vec4 a = texelFetch(iRows0, q, 0);
        vec4 b = texelFetch(iRows1, q, 0);
        vec4 c = texelFetch(iRows2, q, 0);
        vec4 d = texelFetch(iRows3, q, 0);
        sum += BLUR_SCALE[0] * BLUR_BASIS[l] * a.rgb
             + BLUR_SCALE[1] * BLUR_BASIS[BLUR_TAPS + l] * vec3(a.a, b.rg)
             + BLUR_SCALE[2] * BLUR_BASIS[2 * BLUR_TAPS + l] * vec3(b.ba, c.r)
             + BLUR_SCALE[3] * BLUR_BASIS[3 * BLUR_TAPS + l] * c.gba
             + BLUR_SCALE[4] * BLUR_BASIS[4 * BLUR_TAPS + l] * d.rgb;
    }
    return 8.5 * sum / float(BLUR_TAPS * BLUR_TAPS);
}

void main()
{
    if (iPass == 1)
    {
        // Grid point m lies at 0.8 (m - 150) + 2 scene pixels: where the taps fall.
        vec2 m = floor(gl_FragCoord.xy);
        vec2 uv = ((m - GRID_ORIGIN) * .2 + .5) / iResolution.xy;
        fragColor = vec4(getSoftClipped(uv), 1.);
        return;
    }
    if (iPass == 3)
    {
        writeRowSums();
        return;
    }
    vec3 glow = iPass == 2 ? getBlurFromRows() : getBlur(gl_FragCoord.xy / iResolution.xy);
    fragColor = vec4(min(vec3(1.), glow), 1.);
}
