#version 430
// A known amount of arithmetic: CHAINS independent chains (2, 4 or 8) of multiply-adds, each
// ROUNDS rounds of 32 long, per pixel. The chains start from the pixel and iTime and end in
// the picture, so the compiler can neither fold nor drop them; chains that do not wait on
// each other let the renderer overlap them, as a scene's independent work does.
//
// Must define: CHAINS, ROUNDS.

layout(location = 0) uniform vec3 iResolution;
layout(location = 1) uniform float iTime;
out vec4 fragColor;

#if CHAINS == 2
#define STEP a = a * m + k; b = b * m + k;
#elif CHAINS == 4
#define STEP a = a * m + k; b = b * m + k; c = c * m + k; d = d * m + k;
#else
#define STEP a = a * m + k; b = b * m + k; c = c * m + k; d = d * m + k; e = e * m + k; f = f * m + k; g = g * m + k; h = h * m + k;
#endif
#define EIGHT_STEPS STEP STEP STEP STEP STEP STEP STEP STEP

void main()
{
    // A factor between .5 and .75 keeps every chain near its fixed point k / (1 - m): no
    // overflow and no denormals, however many rounds.
    float m = .5 + .25 * fract(iTime * .37 + gl_FragCoord.y * 1e-3);
    float k = 1e-3 * gl_FragCoord.x / iResolution.x;
    // Every chain starts elsewhere, so none is a copy of another; those beyond CHAINS stay
    // as they start.
    float a = gl_FragCoord.x * 1e-3;
    float b = gl_FragCoord.y * 1e-3;
    float c = a + b, d = a - b, e = a + 2. * b, f = a - 2. * b, g = 2. * a + b, h = 2. * a - b;
    for (int i = 0; i < ROUNDS; i++)
    {
        EIGHT_STEPS EIGHT_STEPS EIGHT_STEPS EIGHT_STEPS
    }
    fragColor = vec4(a + e, b + f, c + g, d + h);
}
