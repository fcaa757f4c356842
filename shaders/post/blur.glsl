#version 440
// The glow of the bloom: the bright parts of the scene, gathered over a wide square
// with a cone-shaped weight and a strong gain. Drawn over the quarter-size glow target.
//
// When both sides of the frame are multiples of 4, every tap of every glow pixel lands on
// one grid of 0.8 scene pixels (taps step by 4.8 scene pixels, glow pixels by 4). The
// host then draws this program twice: once over the tap grid (iPass 1), soft-clipping the
// scene there once, and once over the glow target (iPass 2), which only fetches and adds.
// Otherwise it draws the taps directly (iPass 0).

out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;  // the glow target's size
layout(location=3) uniform int iPass;         // 0: direct; 1: the tap grid; 2: from the grid
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour
layout(binding=1) uniform sampler2D iChannel1;  // the tap grid (iPass 2)

// The grid point that the first tap of glow pixel 0 falls on is 150 grid steps in.
const float GRID_ORIGIN = 150.;

// The scene colour where it is bright; faded out below luma .85, black at .65 and under.
vec3 getSoftClipped(vec2 uv)
{
    vec3 c = texture(iChannel0, uv).rgb;
    float luma = c.x * .3 + c.y * .59 + c.z * .11;
    return c * smoothstep(.65, .85, luma);
}

// 51 x 51 taps, 6 glow pixels a grid unit. The counters accumulate their step, so the
// last value of each lies just under 5. The weight is not clamped: it dips slightly
// below 0 at the corner taps. The sum is divided by the tap count, not the weights.
// TAP(x, y, k, l) is the soft-clipped scene at tap (x, y), the (k, l)-th on each axis;
// the two blurs below differ only in it. (A branch between the two inside one loop costs
// as much as both on a software rasteriser.)
#define BLUR_TAPS(TAP)                                      \
    vec3 sum = vec3(0.);                                    \
    float count = 0.;                                       \
    int k = 0;                                              \
    for (float x = -5.; x < 5.; x += .2)                    \
    {                                                       \
        int l = 0;                                          \
        for (float y = -5.; y < 5.; y += .2)                \
        {                                                   \
            float w = 1. - length(vec2(x, y)) / 7.;         \
            sum += 8.5 * TAP(x, y, k, l) * w;               \
            count += 1.;                                    \
            l += 6;                                         \
        }                                                   \
        k += 6;                                             \
    }                                                       \
    return sum / count;

vec3 getBlur(vec2 uv)
{
    vec2 px = 6. / iResolution.xy;
#define SCENE_TAP(x, y, k, l) getSoftClipped(uv + vec2(x, y) * px)
    BLUR_TAPS(SCENE_TAP)
}

// Tap (k, l) of glow pixel (i, j) is grid point 5 (i, j) + (k, l), k and l counting by 6.
vec3 getGridBlur()
{
    ivec2 first = 5 * ivec2(gl_FragCoord.xy);
#define GRID_TAP(x, y, k, l) texelFetch(iChannel1, first + ivec2(k, l), 0).rgb
    BLUR_TAPS(GRID_TAP)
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
    vec3 glow = iPass == 2 ? getGridBlur() : getBlur(gl_FragCoord.xy / iResolution.xy);
    fragColor = vec4(min(vec3(1.), glow), 1.);
}
