// hash and the saturating tanh.
//
// May define: HASHSCALE1 (default .1031), the first factor of hash.

#ifndef HASHSCALE1
#define HASHSCALE1 .1031
#endif

// Pseudo-random number in [0, 1); hash(0.) is exactly 0.
//
// The last fract keeps only the low bits of a product near a few thousand, so one unit in
// the last place of the dot below moves the result by up to about 2e-3, and with it the
// gather's jitter and, where a shadow ray grazes the geometry until its step budget runs
// out, the light itself. Every step must be rounded as written. Two things see to it:
// - the three components of a start equal, but the compiler must not know it: it may then
//   regroup the dot (a*b + a*c as a*(b + c)), as Mesa's does. iResolution.z is 0 (the host
//   sets it so for every pass), which leaves the values as they are;
// - `precise`, which the desktop programs have, forbids fusing and reordering outright (the
//   GLSL ES form, which has no such qualifier, defines it away).
float hash(float p)
{
    precise vec3 a = fract(vec3(p, p + iResolution.z, p + 2. * iResolution.z) * HASHSCALE1);
    a += dot(a, a.yzx + 19.19);
    return fract((a.x + a.y) * a.z);
}

// tanh whose argument is clamped to [-15, 15] first: tanh(15) already rounds to 1 in single
// precision, and some drivers compute tanh as a quotient of exponentials that overflows to
// NaN for large arguments (the tone curves and the lamp glow can pass very large values).
float tanhSat(float x)
{
    return tanh(clamp(x, -15., 15.));
}

vec3 tanhSat(vec3 x)
{
    return tanh(clamp(x, -15., 15.));
}
