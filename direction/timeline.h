// The direction of the show: for a demo time, which scene draws, at which scene time, and
// how far the picture is faded to black. Three tables hold it, and every answer is read
// from them alone: no state, no GL.
#pragma once

#include <cstddef>
#include <limits>

#include "gl/scenes.h"

// A stretch of the scene schedule: the scene shown while t < until (and t is at or past
// the stretch before it). The last stretch runs on to the end, and takes any t the others
// do not (a time past every bound, or not a number).
struct SceneStretch {
    float until;
    Scene scene;
};

// A stretch of the scene-time offsets. Most are open at the start and closed at the end
// (from < t <= to); the first two are closed at the start and open at the end
// (from <= t < to). A time in none of them gets offset 0.
enum class Bounds { closed_open, open_closed };
struct OffsetStretch {
    float from, to;
    Bounds bounds;
    float offset;
};

// One fade pulse around a cut: a rise over `rise` seconds up to 1 at `centre`, then a fall
// over `fall` seconds.
struct FadePulse {
    float centre, rise, fall;
};

// The bounds, offsets and centres lie near whole or half sections; they are used as
// written, never as computed multiples of a section.
constexpr float TIMELINE_NEVER = std::numeric_limits<float>::infinity();
inline constexpr SceneStretch scene_stretches[] = {
    {13.714286f, SCENE_SPHEREGRID_LIGHTS},
    {27.42857f, SCENE_MANDELBOX_LIGHTS},
    {54.857f, SCENE_MANDELBOX_FLY},
    {82.2875f, SCENE_SPHERICAL_SLICING_INTERLEAVE},
    {109.714f, SCENE_SPHEREGRID_LIGHTS},
    {123.4286f, SCENE_MANDELBOX_FLY},
    {164.571f, SCENE_MANDELBOX_LIGHTS},
    {178.2857f, SCENE_SPHEREGRID_LIGHTS},
    {TIMELINE_NEVER, SCENE_SPHERICAL_SLICING_INTERLEAVE},
};
inline constexpr OffsetStretch offset_stretches[] = {
    {-TIMELINE_NEVER, 13.714286f, Bounds::closed_open, 75.428535f},
    {13.714286f, 27.42857f, Bounds::closed_open, 13.714286f},
    {109.714f, 123.4286f, Bounds::open_closed, 54.857f},
    {130.28f, 137.14f, Bounds::open_closed, 205.714f},
    {137.14f, 144.f, Bounds::open_closed, -96.f},
    {144.f, 150.85f, Bounds::open_closed, -109.714f},
    {150.85f, 164.571f, Bounds::open_closed, 27.4285f},
    {178.28f, TIMELINE_NEVER, Bounds::open_closed, 41.143f},
};
inline constexpr FadePulse fade_pulses[] = {
    {13.714f, .5f, 2.5f}, {27.429f, 1.f, .5f}, {54.857f, 1.f, .5f},  {68.571f, 1.f, .5f},
    {82.287f, 1.f, .5f},  {109.71f, 1.f, .5f}, {123.43f, 1.f, .5f},  {130.28f, 1.f, .5f},
    {137.14f, 1.f, .5f},  {144.f, 1.f, .5f},   {150.85f, 1.f, .5f},  {164.57f, 1.f, .5f},
    {178.28f, 1.f, .5f},
};

// How the scene pass draws the lamp's light in the air: exact, a shadow ray marched from
// every gather sample (the design's light), or map, the shadows read from a lamp map
// marched once a frame from the lamp's side (cheaper, and a little different).
enum class Light { exact, map };

// What one frame shows at demo time t: the writer's time t itself, the scene and its scene
// time, and the fade level. The timeline always plans the exact light at the frame's full
// size; a caller may ask for the map light, and for the scene drawn at a scale of the frame
// (see frame_scale.h).
struct FramePlan {
    float t;
    Scene scene;
    float scene_time;
    float fade;
    Light light = Light::exact;
    float scale = 1.f;
};

FramePlan plan_frame(float t);

// The three readings plan_frame makes, one table each.
Scene scene_index_for_time(float t);
float scene_time_offset(float t);
// The scene's own time at demo time t.
inline float scene_time(float t) { return t + scene_time_offset(t); }
float fade_level(float t);
float fade_pulse(float a, float b, float c, float t);

// How many cuts (fade pulses) the show has passed at demo time t: a new number, a new shot.
int cut_count(float t);

// Where the schedule shows a scene: stretch k of scene_stretches starts where stretch k - 1
// ends (the first at minus infinity) and ends before its `until`.
float scene_stretch_start(size_t k);

// The middle of the first stretch that shows scene within [from, to] of demo time, or a
// negative time when none does.
float scene_first_shown(Scene scene, float from, float to);
