// hash and the saturating tanh.
//
// May define: HASHSCALE1 (default .1031), the first factor of hash.

#ifndef HASHSCALE1
#define HASHSCALE1 .1031
#endif

// Pseudo-random number in [0, 1); hash(0.) is exactly 0.
float hash(float p)
{
    vec3 a = fract(vec3(p) * HASHSCALE1);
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
