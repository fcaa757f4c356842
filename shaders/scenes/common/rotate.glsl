// Rotations about the axes (column-major: each mat3 below is listed column by column).
//
// May define, each adding one form:
//   ROTATE_X_ANGLE, ROTATE_Y_ANGLE, ROTATE_Z_ANGLE: rotate_x(a), rotate_y(a), rotate_z(a);
//   ROTATE_X_TIMED, ROTATE_Z_TIMED: rotate_x() and rotate_z(), turning with the scene time
//   at the lamp's rates (.142 and .167 radians a second).

#if defined(ROTATE_X_ANGLE)
mat3 rotate_x(float a)
{
    float s = sin(a), c = cos(a);
    return mat3(1., 0., 0., 0., c, s, 0., -s, c);
}
#endif

#if defined(ROTATE_X_TIMED)
mat3 rotate_x()
{
    float a = iTime * .142;
    float s = sin(a), c = cos(a);
    return mat3(1., 0., 0., 0., c, s, 0., -s, c);
}
#endif

#if defined(ROTATE_Y_ANGLE)
mat3 rotate_y(float a)
{
    float s = sin(a), c = cos(a);
    return mat3(c, 0., s, 0., 1., 0., -s, 0., c);
}
#endif

#if defined(ROTATE_Z_ANGLE)
mat3 rotate_z(float a)
{
    float s = sin(a), c = cos(a);
    return mat3(c, s, 0., -s, c, 0., 0., 0., 1.);
}
#endif

#if defined(ROTATE_Z_TIMED)
mat3 rotate_z()
{
    float a = iTime * .167;
    float s = sin(a), c = cos(a);
    return mat3(c, s, 0., -s, c, 0., 0., 0., 1.);
}
#endif
