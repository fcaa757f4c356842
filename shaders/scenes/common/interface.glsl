// What every scene program shares: its output, its two uniforms, the values main sets
// for each pixel before anything reads them, the beat grid and the screen point.
//
// A scene source starts with "#version 430", defines the macros the blocks below ask for
// (each file lists its own), includes "common/blocks.glsl" and then defines
// `float map(vec3 p)` (its signed distance), `vec3 sceneFrame(vec2 p, out vec3 rd)` (the
// frame's camera, lamp and other per-frame values; the lamp map pass calls it too) and,
// unless LAMP_MAP_PASS is defined, `void main()`.

#if defined(LAMP_MAP_PASS)
out highp uint lampMapOut;             // the lamp map pass's texel (lamp_map_pass.glsl)
#else
out vec4 fragColor;
#endif
layout(location=0)uniform vec3 iResolution;
layout(location=1)uniform float iTime;

// Per-pixel state, written by main before the primary march.
vec3 rayorigin;                        // camera position
vec3 raydirection;                     // camera ray of this pixel
vec3 target = vec3(0.);                // aim point of the look-at camera
vec3 LIGHT_P;                          // lamp position
vec3 LIGHT_DIR1, LIGHT_DIR2, LIGHT_DIR3;  // lamp lobe axes (lampRig)

// The scene's signed distance, defined by every scene after its own helpers.
float map(vec3 p);

// Beat grid of the 140 BPM soundtrack.
#define BPM 140.
#define BPS (60./BPM)
#define BAR 1.7142857

// The pixel centre in square units: (0, 0) mid-picture, y from -1 to 1.
vec2 screenPoint()
{
    return (-iResolution.xy + 2. * gl_FragCoord.xy) / iResolution.y;
}
