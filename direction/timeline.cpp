/*
 * Turns a demo time into a scene, a scene time and a fade by scanning constant tables; no result
 * is kept, so calls may come in any order.
 */
#include "direction/timeline.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

bool in_stretch(const OffsetStretch& s, float t) {
    return s.bounds == Bounds::closed_open ? s.from <= t && t < s.to : s.from < t && t <= s.to;
}

}  // namespace

Scene scene_index_for_time(float t) {
    for (const SceneStretch& s : scene_stretches)
        if (t < s.until) return s.scene;
    return std::span(scene_stretches).back().scene;
}

float scene_time_offset(float t) {
    for (const OffsetStretch& s : offset_stretches)
        if (in_stretch(s, t)) return s.offset;
    return 0.f;
}

// With a = 13.714, b = 0.5 and c = 2.5 the level climbs from 0 at 13.214 to 1 at 13.714, is about
// 0.71 halfway down at 14.964, and is 0 from 16.214.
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
    // The pulses in the table do not overlap, so at most one of them adds to the sum.
    for (const FadePulse& p : fade_pulses) level += fade_pulse(p.centre, p.rise, p.fall, t);
    return level;
}

FramePlan plan_frame(float t) {
    return {t, scene_index_for_time(t), scene_time(t), fade_level(t)};
}

float scene_stretch_start(size_t k) { return k == 0 ? -TIMELINE_NEVER : scene_stretches[k - 1].until; }

float scene_first_shown(Scene scene, float from, float to) {
    for (size_t k = 0; k < std::size(scene_stretches); ++k) {
        if (scene_stretches[k].scene != scene) continue;
        // Clips the stretch to the range: SCENE_MANDELBOX_FLY within 0 to 100 gives about 41.14,
        // the middle of 27.42857 to 54.857.
        const float start = std::max(scene_stretch_start(k), from);
        const float end = std::min(scene_stretches[k].until, to);
        if (start < end) return start + (end - start) / 2.f;
    }
    return -1.f;
}

int cut_count(float t) {
    int cuts = 0;
    for (const FadePulse& pulse : fade_pulses)
        if (pulse.centre <= t) ++cuts;
    return cuts;
}
