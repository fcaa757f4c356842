#version 440
// The top layer of every frame: one text block per section cut from the text atlases,
// the logo strip in the lower right corner, the vignette and the fade to black. Blended
// over the window with (source alpha, one minus source alpha); runs on the demo time.

out vec4 fragColor;
layout(location=0)uniform vec3 iResolution;
layout(location=1)uniform float iTime;  // demo time, not scene time
layout(location=2)uniform float iFade;  // 0 no fade, 1 or more black under the text
layout(binding=0)uniform sampler2D iChannel0;  // text atlas A
layout(binding=1)uniform sampler2D iChannel1;  // text atlas B

#define WAVE_STEPS 12.0
#define WAVE_FREQ 15.
#define WAVE_EXP 1.25
#define WAVE_VELOCITY vec2(0.6,1.2)
// Not exactly half a section: the value is part of the timing.
#define HALF_TEXT_TIME 6.85712857
#define FULL_TEXT_TIME 13.7142857

// One entry a section. Offsets and sizes are in atlas heights, the scale is one atlas
// width in screen units; size 0 shows nothing.
const int textTextures[15] = int[15](0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0);
const float textOffsets[15] = float[15](0., 0., .124, .4, .5, .624, .58, .748, 0., 0., .2, .4, .76, 0., 0.);
const float textSizes[15] = float[15](0., .13, .27, .127, .127, .25, .169, .26, 0., 0., .2, .19, .12, .13, 0.);
const float textScale[15] = float[15](3., 3., 2.8, 3., 3., 2.7, 3.5, 3., 3., 3., 3.5, 3.5, 3., 3.2, 3.);

// Strength of swirl step j: full near the section boundaries, nothing in the middle.
float waveAmp(float j, float time)
{
    float w = abs(mod(time / HALF_TEXT_TIME, 2.) - 1.);
    return min(1., pow(w, 6.)) * j * 2.;
}

// The text coordinate pushed about by the swirl (xy) and how undisturbed it is (z).
vec3 turbulence(vec2 p, float time)
{
    vec2 o = p;
    float freq = WAVE_FREQ;
    for (float j = 0.; j < WAVE_STEPS; j++)
    {
        // Both components move from the same p: x by the wave along y, y by the wave along x.
        vec2 s = sin(p * freq - WAVE_VELOCITY * time * 2.);
        p += waveAmp(j, time) * s.yx / freq;
        freq *= WAVE_EXP;
    }
    float l = length(o - p);
    p.y += sin(time + p.x * 16.) * .0025;
    return vec3(p, 1. - min(1., l * l / .025));
}

// Whole sections elapsed: the text entry of the moment.
int getTextn()
{
    return int(mod(floor(iTime / FULL_TEXT_TIME), float(15)));
}

// The atlas band of the current entry; p.y runs from 0 at its top to its size.
vec4 textBlock(vec2 p)
{
    int n = getTextn();
    if (p.y < 0.) return vec4(0.);
    if (p.y > textSizes[n]) return vec4(0.);
    // Fades in and out across the section; the same for all five instants.
    float a = 1. - pow(abs(mod(iTime / HALF_TEXT_TIME, 2.) - 1.), 3.5);
    vec2 uv = vec2(p.x, p.y + textOffsets[n]);
    vec4 c = textTextures[n] == 0 ? texture(iChannel0, uv) : texture(iChannel1, uv);
    c.a *= a;
    return c;
}

// The top tenth of atlas B, columns .24 to .76, upright at one screen unit per atlas unit.
vec4 logoBlock(vec2 p)
{
    if (p.y < 0. || p.y > .1 || p.x < .24 || p.x > .76) return vec4(0.);
    return texture(iChannel1, vec2(p.x, .1 - p.y));
}

// The text block centred on the screen, bobbing, averaged over five instants 20 ms apart.
vec4 writer(vec2 q)
{
    int n = getTextn();
    vec2 f = vec2(q.x, -q.y) / textScale[n] + vec2(.5, 0.);
    vec4 sum = vec4(0.);
    float mask = 0.;
    for (int i = 0; i < 5; i++)
    {
        float tau = iTime + float(i) * .02;
        vec3 t = turbulence(f, tau);
        sum += textBlock(t.xy + vec2(0., sin(tau) * .015 + textSizes[n] * .5));
        mask += t.z;
    }
    vec4 r = sum / 5.;
    r.a *= mask / 5.;
    return r;
}

void main()
{
    vec2 p = (-iResolution.xy + 2. * gl_FragCoord.xy) / iResolution.y;

    // The text rocks slowly; the logo stays upright.
    float th = cos(iTime / 6.85) * .05;
    vec2 q = p * mat2(cos(th), -sin(th), sin(th), cos(th));
    vec4 wcolor = writer(q) + logoBlock(p - vec2(.98, -.98));

    float v = pow(max(0., length(p) - .5) / 1.5, 1.85);
    fragColor = vec4(mix(vec3(0.), wcolor.rgb, wcolor.a), max(wcolor.a, min(1., mix(v, 1., iFade))));
}
