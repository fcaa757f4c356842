// The mandelbox distance estimate shared by the two mandelbox scenes: five box and sphere
// fold iterations.
//
// Must define: SCALE (scale factor) and MINRAD2 (squared inner radius of the sphere fold).
// May define: MANDELBOX_FOLD_TURN, an angle step: the box fold of iteration i is then
// turned by rotate_x(MANDELBOX_FOLD_TURN * i) (rotate_x with an argument must exist).

const float minRad2 = clamp(MINRAD2, 1e-9, 1.);
const float absScalem1 = abs(SCALE - 1.);
const float AbsScaleRaisedTo1mIters = pow(abs(SCALE), float(-9));
const vec4 scale = vec4(SCALE, SCALE, SCALE, abs(SCALE)) / minRad2;

// Distance estimate of the fractal at x, in the fractal's own units.
float mandelboxEstimate(vec3 x)
{
    vec4 p = vec4(x, 1.);
    vec4 p0 = p;
    for (int i = 0; i < 5; i++)
    {
#if defined(MANDELBOX_FOLD_TURN)
        p.xyz = rotate_x(MANDELBOX_FOLD_TURN * float(i)) * clamp(p.xyz, -1., 1.) * 2. - p.xyz;
#else
        p.xyz = clamp(p.xyz, -1., 1.) * 2. - p.xyz;
#endif
        float r2 = dot(p.xyz, p.xyz);
        // The w component carries the running derivative, so it is scaled as well.
        p = p * clamp(max(minRad2 / r2, minRad2), 0., 1.) * scale + p0;
    }
    return (length(p.xyz) - absScalem1) / p.w - AbsScaleRaisedTo1mIters;
}
