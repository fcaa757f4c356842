// Put after the version line of every program's GLSL ES 3.00 form (the web build).
precision highp float;
precision highp int;
precision highp sampler2D;

// GLSL ES 3.00 has no `precise` qualifier: the desktop programs' strict steps are written
// as plain ones here.
#define precise

// A read with the legacy clamp of the desktop programs, from a texture set to
// clamp-to-edge: coordinates clamp to [0, 1], and a linear sample at an edge mixes the
// outermost texels with a transparent black border. Bilinear filtering is separable and
// the border is 0, so the border's share is taken out along each axis: the edge read is
// scaled by the share of its footprint that lies on texels (1 everywhere inside).
vec4 legacyClampTexture(sampler2D s, vec2 uv)
{
    vec2 size = vec2(textureSize(s, 0));
    vec2 x = clamp(uv, 0., 1.) * size - .5;
    vec2 share = clamp(min(x + 1., size - x), 0., 1.);
    return texture(s, uv) * share.x * share.y;
}

