// Distances to a sphere and to boxes centred at the origin.
//
// May define:
//   USE_SPHERE: sphere(p, s), the sphere of radius s;
//   USE_BOX_SLAB: box(p), the exact distance to the box of half-size (20, 2, 20);
//   USE_BOX_ROUNDED: box(p, b), the box of half-size b with edges and corners rounded by
//     the macro `rounding`, which the scene must then define.

#if defined(USE_SPHERE)
float sphere(vec3 p, float s)
{
    return length(p) - s;
}
#endif

#if defined(USE_BOX_SLAB)
float box(vec3 p)
{
    vec3 q = abs(p) - vec3(20., 2., 20.);
    return length(max(q, 0.)) + min(max(q.x, max(q.y, q.z)), 0.);
}
#endif

#if defined(USE_BOX_ROUNDED)
float box(vec3 p, vec3 b)
{
    vec3 q = abs(p) - b + rounding;
    return length(max(q, 0.)) + min(max(q.x, max(q.y, q.z)), 0.) - rounding;
}
#endif
