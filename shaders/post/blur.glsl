#version 440
// The glow of the bloom: the bright parts of the scene, gathered over a wide square
// with a cone-shaped weight and a strong gain. Drawn over the quarter-size glow target.

out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;  // the glow target's size
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour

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

void main()
{
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    fragColor = vec4(min(vec3(1.), getBlur(uv)), 1.);
}
