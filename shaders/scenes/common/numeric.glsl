// hash and the saturating tanh.
//
// May define: HASHSCALE1 (default .1031), the first factor of hash.

#ifndef HASHSCALE1
#define HASHSCALE1 .1031
#endif

// Pseudo-random number in [0, 1); hash(0.) is exactly 0.
//
// The last fract keeps only the low bits of a product near a few thousand, so one unit in
// the last place of the dot below moves the result by up to about 2e-3. `precise` has every
// driver round each step as written: without it a compiler may fuse or regroup the dot
// (all three components of a are the same value, so a*b + a*c may become a*(b + c)), and
// drivers then disagree on the gather's jitter and, where a shadow ray grazes the geometry
// until its step budget runs out, on the light itself.
float hash(float p)
{
    precise vec3 a = fract(vec3(p) * HASHSCALE1);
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
