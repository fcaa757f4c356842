#version 440
// The frame on the screen: the scene plus a share of its glow, clamped to 1.
//
// The scene and the glow may fill only the lower-left part of their textures (drawn at a
// scale of the frame). Then both are scaled up to the whole frame: the scene with a cubic
// filter turned to its edges (sceneScaledUp), from the texels of its part alone; the glow,
// smooth already, bilinearly, stopping at its part's edge, where
// the host keeps a black column and row as the legacy clamp's border would be.

out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(location=3) uniform vec3 iSceneSize;     // the scene's part of its texture, in texels
layout(location=4) uniform vec3 iGlowFraction;  // the glow's part of its texture (x, y)
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour, full size
layout(binding=1) uniform sampler2D iChannel1;  // the glow, quarter size, stretched by the filter

// The cubic kernels, as weights of a texel at a distance x from the point sampled (in
// texels). The B-spline smooths; the Catmull-Rom is sharper than the bilinear filter.
float bspline(float x)
{
    x = abs(x);
    if (x < 1.)
        return (3. * x - 6.) * x * x / 6. + 2. / 3.;
    float rest = max(2. - x, 0.);
    return rest * rest * rest / 6.;
}

float catmullRom(float x)
{
    x = abs(x);
    if (x < 1.)
        return (1.5 * x - 2.5) * x * x + 1.;
    return x < 2. ? ((-.5 * x + 2.5) * x - 4.) * x + 2. : 0.;
}

// The B-spline's slope at x, signed: how the picture it smooths changes along x.
float bsplineSlope(float x)
{
    float ax = abs(x);
    float slope = ax < 1. ? (1.5 * ax - 2.) * ax : -.5 * max(2. - ax, 0.) * max(2. - ax, 0.);
    return sign(x) * slope;
}

// Where the luma's slope, from the smoothed picture, is below the first value the filter
// is the B-spline; above the second, across the edge it is the Catmull-Rom (in luma per
// texel). The full-size scene carries pixel noise that the drawn one cannot reproduce,
// which smoothing matches best; the slope of the smoothed picture tells edges from that
// noise.
const vec2 EDGE_SLOPE = vec2(12., 24.) / 255.;

// The scene at uv (0 to 1 over the frame) from its part of the texture, texels past the
// part's edge taken as the edge's own: the 4x4 texels around the point, weighed by a kernel
// turned to the edge there, Catmull-Rom across it and B-spline along it, so an edge keeps
// its step while the noise on both sides is smoothed.
vec3 sceneScaledUp(vec2 uv)
{
    vec2 p = uv * iSceneSize.xy - .5;
    vec2 base = floor(p);
    vec2 f = p - base;
    ivec2 last = ivec2(iSceneSize.xy) - 1;
    vec3 texels[16];
    vec2 slope = vec2(0.);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            ivec2 at = clamp(ivec2(base) + ivec2(i - 1, j - 1), ivec2(0), last);
            vec3 texel = texelFetch(iChannel0, at, 0).rgb;
            texels[4 * j + i] = texel;
            vec2 d = f - vec2(i - 1, j - 1);
            float luma = dot(texel, vec3(.299, .587, .114));
            slope += luma * vec2(bsplineSlope(d.x) * bspline(d.y), bspline(d.x) * bsplineSlope(d.y));
        }
    float strength = length(slope);
    float edge = smoothstep(EDGE_SLOPE.x, EDGE_SLOPE.y, strength);
    vec2 across = strength > 0. ? slope / strength : vec2(1., 0.);

    vec3 sum = vec3(0.);
    float weights = 0.;
    for (int k = 0; k < 16; ++k)
    {
        vec2 d = f - vec2(k % 4 - 1, k / 4 - 1);
        float a = dot(d, across);
        float along = dot(d, vec2(-across.y, across.x));
        float w = mix(bspline(a), catmullRom(a), edge) * bspline(along);
        sum += w * texels[k];
        weights += w;
    }
    sum /= weights;
    // Across an edge the Catmull-Rom overshoots: kept to the 2x2 texels around the point.
    vec3 low = min(min(texels[5], texels[6]), min(texels[9], texels[10]));
    vec3 high = max(max(texels[5], texels[6]), max(texels[9], texels[10]));
    sum = mix(sum, clamp(sum, low, high), edge);
    return clamp(sum, 0., 1.);
}

void main()
{
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    if (iSceneSize.xy == iResolution.xy)
    {
        fragColor = min(vec4(1.), texture(iChannel0, uv) + .825 * texture(iChannel1, uv));
        return;
    }
    vec4 glow = texture(iChannel1, min(uv, 1.) * iGlowFraction.xy);
    fragColor = min(vec4(1.), vec4(sceneScaledUp(uv), 1.) + .825 * glow);
}
