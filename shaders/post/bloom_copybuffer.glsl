#version 440
// The frame on the screen: the scene plus a share of its glow, clamped to 1.
//
// The scene and the glow may fill only the lower-left part of their textures (drawn at a
// scale of the frame). Then both are scaled up to the whole frame: the scene with a cubic
// filter (Catmull-Rom), which keeps edges sharper than the bilinear one, from the texels of
// its part alone; the glow, smooth already, bilinearly, stopping at its part's edge, where
// the host keeps a black column and row as the legacy clamp's border would be.

out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(location=3) uniform vec3 iSceneSize;     // the scene's part of its texture, in texels
layout(location=4) uniform vec3 iGlowFraction;  // the glow's part of its texture (x, y)
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour, full size
layout(binding=1) uniform sampler2D iChannel1;  // the glow, quarter size, stretched by the filter

// The Catmull-Rom weights of the four texels around a point a fraction f past the second.
vec4 catmullRom(float f)
{
    float f2 = f * f;
    float f3 = f2 * f;
    return vec4(-.5 * f3 + f2 - .5 * f,
                1.5 * f3 - 2.5 * f2 + 1.,
                -1.5 * f3 + 2. * f2 + .5 * f,
                .5 * f3 - .5 * f2);
}

// The scene at uv (0 to 1 over the frame) from its part of the texture, texels past the
// part's edge taken as the edge's own.
vec3 sceneScaledUp(vec2 uv)
{
    vec2 p = uv * iSceneSize.xy - .5;
    vec2 base = floor(p);
    vec4 wx = catmullRom(p.x - base.x);
    vec4 wy = catmullRom(p.y - base.y);
    ivec2 last = ivec2(iSceneSize.xy) - 1;
    vec3 sum = vec3(0.);
    for (int j = 0; j < 4; ++j)
    {
        vec3 row = vec3(0.);
        int y = clamp(int(base.y) - 1 + j, 0, last.y);
        for (int i = 0; i < 4; ++i)
            row += wx[i] * texelFetch(iChannel0, ivec2(clamp(int(base.x) - 1 + i, 0, last.x), y), 0).rgb;
        sum += wy[j] * row;
    }
    // The cubic overshoots a little beside edges: kept to what the scene target can hold.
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
