#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "direction/timeline.h"

namespace {
// The neighbouring single-precision values of a bound.
float below(float x) { return std::nextafter(x, -1e9f); }
float above(float x) { return std::nextafter(x, 1e9f); }

constexpr Scene ML = SCENE_MANDELBOX_LIGHTS, MF = SCENE_MANDELBOX_FLY, SG = SCENE_SPHEREGRID_LIGHTS,
                SS = SCENE_SPHERICAL_SLICING_INTERLEAVE;
}

TEST(Timeline, SceneAndOffsetAtTheBounds) {
    struct Case {
        float t;
        Scene scene;
        float offset;
    };
    const Case cases[] = {
        {0.42f, SG, 75.428535f},
        {below(13.714286f), SG, 75.428535f},
        {13.714286f, ML, 13.714286f},
        {below(27.42857f), ML, 13.714286f},
        {27.42857f, MF, 0.f},
        {below(54.857f), MF, 0.f},
        {54.857f, SS, 0.f},
        {82.2857f, SS, 0.f},  // 82.2875 is the bound, not 82.2857
        {82.2875f, SG, 0.f},
        // The program changes at 109.714 while the offset starts just after it.
        {109.714f, MF, 0.f},
        {above(109.714f), MF, 54.857f},
        {123.4286f, ML, 54.857f},
        {above(123.4286f), ML, 0.f},
        {130.28f, ML, 0.f},
        {above(130.28f), ML, 205.714f},
        {137.14f, ML, 205.714f},
        {140.f, ML, -96.f},
        {144.f, ML, -96.f},
        {above(144.f), ML, -109.714f},
        {150.85f, ML, -109.714f},
        {150.857f, ML, 27.4285f},  // 150.857 lies past the offset bound 150.85
        {164.571f, SG, 27.4285f},
        {above(164.571f), SG, 0.f},
        {178.28f, SG, 0.f},
        {178.282f, SG, 41.143f},  // the offset changes at 178.28, the program at 178.2857
        {below(178.2857f), SG, 41.143f},
        {178.2857f, SS, 41.143f},
        {196.f, SS, 41.143f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene_index_for_time(c.t), c.scene) << c.t;
        EXPECT_EQ(scene_time_offset(c.t), c.offset) << c.t;
    }
}

TEST(Timeline, SceneTimesOfTheStatedInstants) {
    EXPECT_NEAR(scene_time_offset(0.42f) + 0.42f, 75.8485f, 1e-4f);
    EXPECT_EQ(scene_time_offset(140.f) + 140.f, 44.f);
    EXPECT_NEAR(scene_time_offset(178.282f) + 178.282f, 219.425f, 1e-4f);
    // The instant before 27.42857 is still mandelbox lights, just under 41.142857.
    const float before = below(27.42857f);
    EXPECT_LT(scene_time_offset(before) + before, 41.142857f);
    EXPECT_GT(scene_time_offset(before) + before, 41.1428f);
}

TEST(Timeline, FadeLevel) {
    struct Case {
        float t, level, tolerance;
    };
    const Case cases[] = {
        {0.42f, 0.9533f, 1e-4f},
        {9.f, 0.f, 0.f},  // no pulse covers it: continuous with the fade-in
        {13.3f, 0.172f, 1e-3f},
        {13.714f, 1.f, 0.f},
        {16.214f, 0.f, 0.f},
        {68.571f, 1.f, 0.f},  // a pulse without a cut
        {140.f, 0.f, 0.f},
        {178.282f, 0.998f, 1e-3f},
        {186.f, 0.f, 0.f},
        {195.f, 1.f, 0.f},
        {196.f, 1.1111111f, 1e-6f},
    };
    for (const Case& c : cases) EXPECT_NEAR(fade_level(c.t), c.level, c.tolerance) << c.t;
}

// Every cut of the tables: each bound of the schedule and of the offsets.
std::vector<float> table_cuts() {
    std::vector<float> cuts;
    for (const SceneStretch& s : scene_stretches)
        if (s.until < TIMELINE_NEVER) cuts.push_back(s.until);
    for (const OffsetStretch& s : offset_stretches)
        for (float bound : {s.from, s.to})
            if (std::isfinite(bound)) cuts.push_back(bound);
    return cuts;
}

TEST(Timeline, TablesAreInOrder) {
    // Each reading takes the first stretch that holds t: a stretch out of order would hide
    // the ones after it.
    for (size_t k = 1; k < std::size(scene_stretches); ++k)
        EXPECT_LT(scene_stretches[k - 1].until, scene_stretches[k].until) << "scene stretch " << k;
    EXPECT_EQ(std::span(scene_stretches).back().until, TIMELINE_NEVER);
    for (size_t k = 0; k < std::size(offset_stretches); ++k) {
        EXPECT_LT(offset_stretches[k].from, offset_stretches[k].to) << "offset stretch " << k;
        if (k > 0) EXPECT_LE(offset_stretches[k - 1].to, offset_stretches[k].from) << "offset stretch " << k;
    }
    for (size_t k = 1; k < std::size(fade_pulses); ++k)
        EXPECT_LT(fade_pulses[k - 1].centre, fade_pulses[k].centre) << "fade pulse " << k;
}

TEST(Timeline, EveryCutFallsUnderANearlyBlackFade) {
    // Read from the tables: a cut added without its fade pulse fails here. Both sides of
    // each bound are looked at.
    const std::vector<float> cuts = table_cuts();
    ASSERT_EQ(cuts.size(), 8u + 14u);
    for (float t : cuts) {
        EXPECT_GE(fade_level(t), 0.994f) << t;
        EXPECT_GE(fade_level(below(t)), 0.994f) << t;
        EXPECT_GE(fade_level(above(t)), 0.994f) << t;
    }
}

TEST(Timeline, EveryCutHasItsFadePulse) {
    // Each cut of the tables lies within 10 ms of a pulse's centre (the tables' numbers are
    // written to a few digits each), and the shot count steps there: what looks at
    // cut_count for a new shot sees every cut.
    constexpr float NEAR = 0.01f;
    for (float t : table_cuts()) {
        float nearest = TIMELINE_NEVER;
        for (const FadePulse& pulse : fade_pulses) nearest = std::min(nearest, std::fabs(pulse.centre - t));
        EXPECT_LE(nearest, NEAR) << "no fade pulse at the cut at " << t;
        EXPECT_EQ(cut_count(t + NEAR), cut_count(t - NEAR) + 1) << t;
    }
    // And each pulse counts once, where it peaks.
    for (size_t k = 0; k < std::size(fade_pulses); ++k) {
        const float centre = fade_pulses[k].centre;
        EXPECT_EQ(cut_count(centre), static_cast<int>(k) + 1) << centre;
        EXPECT_EQ(cut_count(below(centre)), static_cast<int>(k)) << centre;
        EXPECT_EQ(fade_level(centre), 1.f) << centre;
    }
}

TEST(Timeline, PlanIsTheThreeReadings) {
    for (float t : {0.42f, 27.42857f, 109.714f, 140.f, 178.282f, 196.f}) {
        const FramePlan plan = plan_frame(t);
        EXPECT_EQ(plan.t, t);
        EXPECT_EQ(plan.scene, scene_index_for_time(t)) << t;
        EXPECT_EQ(plan.scene_time, scene_time(t)) << t;
        EXPECT_EQ(scene_time(t), scene_time_offset(t) + t) << t;
        EXPECT_EQ(plan.fade, fade_level(t)) << t;
    }
}

TEST(Timeline, FirstShownStretchOfEachScene) {
    // The middle of the first stretch within the show's times, as bench draws each scene.
    EXPECT_FLOAT_EQ(scene_first_shown(SCENE_SPHEREGRID_LIGHTS, 0.42f, 196.f), 0.42f + (13.714286f - 0.42f) / 2);
    EXPECT_FLOAT_EQ(scene_first_shown(SCENE_MANDELBOX_LIGHTS, 0.42f, 196.f), 13.714286f + (27.42857f - 13.714286f) / 2);
    EXPECT_FLOAT_EQ(scene_first_shown(SCENE_SPHERICAL_SLICING_INTERLEAVE, 0.42f, 196.f), 54.857f + (82.2875f - 54.857f) / 2);
    // The last stretch runs on without end: it is cut at the show's end.
    EXPECT_FLOAT_EQ(scene_first_shown(SCENE_SPHERICAL_SLICING_INTERLEAVE, 90.f, 196.f), 178.2857f + (196.f - 178.2857f) / 2);
    EXPECT_LT(scene_first_shown(SCENE_MANDELBOX_FLY, 0.42f, 20.f), 0.f);
}

TEST(Timeline, PulseShape) {
    // Rise linear from a - b to a, fall as a square root over c; zero outside.
    EXPECT_EQ(fade_pulse(10.f, 1.f, .5f, 8.99f), 0.f);
    EXPECT_FLOAT_EQ(fade_pulse(10.f, 1.f, .5f, 9.5f), 0.5f);
    EXPECT_EQ(fade_pulse(10.f, 1.f, .5f, 10.f), 1.f);
    EXPECT_FLOAT_EQ(fade_pulse(10.f, 1.f, .5f, 10.25f), static_cast<float>(std::sqrt(0.5)));
    EXPECT_EQ(fade_pulse(10.f, 1.f, .5f, 10.5f), 0.f);
    // The pulses never overlap, so the sum stays within [0, 1].
    for (float t = 9.f; t <= 186.f; t += 0.001f) {
        const float level = fade_level(t);
        ASSERT_GE(level, 0.f) << t;
        ASSERT_LE(level, 1.f) << t;
    }
}
