#include "direction/timeline.h"

#include <cmath>

#include "gl/programs.h"

namespace {

struct Pulse {
    float centre, rise, fall;
};

// The bounds and centres lie near whole or half sections; they are used as written.
constexpr Pulse cut_pulses[] = {
    {13.714f, .5f, 2.5f}, {27.429f, 1.f, .5f}, {54.857f, 1.f, .5f},  {68.571f, 1.f, .5f},
    {82.287f, 1.f, .5f},  {109.71f, 1.f, .5f}, {123.43f, 1.f, .5f},  {130.28f, 1.f, .5f},
    {137.14f, 1.f, .5f},  {144.f, 1.f, .5f},   {150.85f, 1.f, .5f},  {164.57f, 1.f, .5f},
    {178.28f, 1.f, .5f},
};

}  // namespace

Scene scene_index_for_time(float t) {
    if (t < 13.714286f) return SCENE_SPHEREGRID_LIGHTS;
    if (t < 27.42857f) return SCENE_MANDELBOX_LIGHTS;
    if (t < 54.857f) return SCENE_MANDELBOX_FLY;
    if (t < 82.2875f) return SCENE_SPHERICAL_SLICING_INTERLEAVE;
    if (t < 109.714f) return SCENE_SPHEREGRID_LIGHTS;
    if (t < 123.4286f) return SCENE_MANDELBOX_FLY;
    if (t < 164.571f) return SCENE_MANDELBOX_LIGHTS;
    if (t < 178.2857f) return SCENE_SPHEREGRID_LIGHTS;
    return SCENE_SPHERICAL_SLICING_INTERLEAVE;
}

GLuint scene_program(Scene scene) { return program_names[scene_program_index(scene)]; }

float scene_time_offset(float t) {
    // Open at the start and closed at the end, except for the first two rows.
    if (t < 13.714286f) return 75.428535f;
    if (t < 27.42857f) return 13.714286f;
    if (t > 109.714f && t <= 123.4286f) return 54.857f;
    if (t > 130.28f && t <= 137.14f) return 205.714f;
    if (t > 137.14f && t <= 144.f) return -96.f;
    if (t > 144.f && t <= 150.85f) return -109.714f;
    if (t > 150.85f && t <= 164.571f) return 27.4285f;
    if (t > 178.28f) return 41.143f;
    return 0.f;
}

float fade_pulse(float a, float b, float c, float t) {
    const float d = a - b;
    if (t < d) return 0.f;
    if (t < a) return (t - d) / b;
    if (t < a + c) {
        const float q = (t - a) / c;
        return static_cast<float>(std::sqrt(1.0 - static_cast<double>(q)));
    }
    return 0.f;
}

float fade_level(float t) {
    if (t < 9.f) return 1.f - t / 9.f;
    if (t > 186.f) return (t - 186.f) / 9.f;
    float level = 0.f;
    for (const Pulse& p : cut_pulses) level += fade_pulse(p.centre, p.rise, p.fall, t);
    return level;
}
