#version 440
// The frame on the screen: the scene plus a share of its glow, clamped to 1.

out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(binding=0) uniform sampler2D iChannel0;  // the scene colour, full size
layout(binding=1) uniform sampler2D iChannel1;  // the glow, quarter size, stretched by the filter

void main()
{
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    fragColor = min(vec4(1.), texture(iChannel0, uv) + .825 * texture(iChannel1, uv));
}
