// The beat envelope: 1 at the start of every period, falling smoothly to 0 as it ends.
//
// May define: REVSAW_WITH_BEATS to get revsaw(float beats), a period of that many beats,
// instead of revsaw(), whose period is 8 beats.

#if defined(REVSAW_WITH_BEATS)
float revsaw(float beats)
{
    float w = beats * BPS;
    return smoothstep(0., 1., 1. - mod(iTime, w) / w);
}
#else
float revsaw()
{
    float w = BPS * 8.;
    return smoothstep(0., 1., 1. - mod(iTime, w) / w);
}
#endif
