#version 430
// A known amount of arithmetic: CHAINS independent chains (2 or 4) of multiply-adds,
// ROUNDS rounds of eight in each chain, per pixel. The chains start from the pixel and iTime
// and end in the picture, so the compiler can neither fold nor drop them; chains that do
// not wait on each other let the renderer overlap them.
//
// Must define: CHAINS, ROUNDS.

layout(location = 0) uniform vec3 iResolution;
layout(location = 1) uniform float iTime;
out vec4 fragColor;

void main()
{
    // A factor between .5 and .75 keeps every chain near its fixed point k / (1 - m): no
    // overflow and no denormals, however many rounds.
    float m = .5 + .25 * fract(iTime * .37 + gl_FragCoord.y * 1e-3);
    float k = 1e-3 * gl_FragCoord.x / iResolution.x;
    float a = gl_FragCoord.x * 1e-3;
    float b = gl_FragCoord.y * 1e-3;
#if CHAINS == 4
    float c = a + b;
    float d = a - b;
#define STEP a = a * m + k; b = b * m + k; c = c * m + k; d = d * m + k;
#else
    float c = 0.;
    float d = 0.;
#define STEP a = a * m + k; b = b * m + k;
#endif
    for (int i = 0; i < ROUNDS; i++)
    {
        STEP STEP STEP STEP STEP STEP STEP STEP
    }
    fragColor = vec4(a, b, c, d);
}
