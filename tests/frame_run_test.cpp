// The show as it is watched: many consecutive frames in one context, drawn by the frame
// loop's own function with demo times from a list, each compared with the exporter's still
// at that time (a fresh process and context per still), while every draw is checked for GL
// errors, high-severity driver messages and rendering feedback loops.
//
// Runs on whatever GL driver the environment picks (the exporter it starts inherits it);
// VANTOREL_TEST_RENDERER, when set, must appear in the renderer string, so that a run meant
// for one driver cannot silently test another. With VANTOREL_TEST_REFERENCE_ENV set, the
// DriverComparison cases also draw each still under that environment (a reference driver)
// and compare the two.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "direction/configured_size.h"
#include "direction/frame_scale.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "host/exit_codes.h"
#include "host/show.h"
#include "tests/gl_state_check.h"
#include "tests/child_process.h"
#include "tests/gl_test_context.h"
#include "tests/png_read.h"

namespace {

using Image = PngPicture;

// "NAME=VALUE NAME=VALUE ..." as a child's environment changes: an empty value unsets.
std::vector<std::string> environment_changes(const std::string& settings) {
    std::vector<std::string> changes;
    std::istringstream words(settings);
    for (std::string word; words >> word;) {
        if (word.find('=') == std::string::npos) continue;
        changes.push_back(word.back() == '=' ? word.substr(0, word.size() - 1) : word);
    }
    return changes;
}

// `vantorel-export frame` at demo time t with the given light, in a child process with the
// given environment changes; an empty picture when it failed (its stderr shows in the
// test's output).
Image exporter_still(float t, int width, int height, const char* target, const std::string& environment = "",
                     Light light = Light::exact) {
    char path[] = "/tmp/vantorel-frame-run-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    char time_text[32], size_text[32];
    std::snprintf(time_text, sizeof time_text, "%.9g", t);
    std::snprintf(size_text, sizeof size_text, "%dx%d", width, height);
    Launch launch{VANTOREL_EXPORT,
                  {"frame", "--time", time_text, "--size", size_text, "--target", target, "--light",
                   light == Light::map ? "map" : "exact", "-o", path}};
    launch.env = environment_changes(environment);
    const Exit exit = run(launch);
    std::fputs(exit.err.c_str(), stderr);
    Image image;
    if (exit.code == 0) image = png_read_file(path);
    unlink(path);
    return image;
}

struct Agreement {
    double share = 0;  // of pixels whose every channel is within 1/255
    int largest = 0;   // the largest channel difference, in 1/255
};

Agreement compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Agreement result;
    if (a.size() != b.size() || a.empty()) return result;
    size_t agreeing = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[i + k] - b[i + k]));
        if (worst <= 1) ++agreeing;
        result.largest = std::max(result.largest, worst);
    }
    result.share = static_cast<double>(agreeing) / static_cast<double>(a.size() / 3);
    return result;
}

class FrameRun : public ::testing::Test {
protected:
    // The show's context and start-up at this size, then the checks on every draw.
    void start(int width, int height) {
        std::string error;
        ASSERT_TRUE(open_test_gl_context(width, height, &error)) << error;
        ASSERT_EQ(show_start_gl(), EXIT_OK);
        gl_state_check_start();
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::printf("renderer: %s (%s)\n", renderer,
                    gl_state_check_has_debug_output() ? "debug output" : "glGetError");
        if (const char* expected = std::getenv("VANTOREL_TEST_RENDERER")) {
            ASSERT_NE(std::string(renderer).find(expected), std::string::npos) << "asked for " << expected;
        }
    }

    // The show's start-up at this size with a cheap stand-in for every scene: a white square
    // iTime pixels across, bright enough for a glow that changes every frame.
    void start_with_stand_in(int width, int height) {
        start(width, height);
        ASSERT_FALSE(HasFatalFailure());
        std::string log;
        const GLuint scene = build_test_program(square_scene, &log);
        ASSERT_NE(scene, 0u) << log;
        for (int s = 0; s < SCENE_COUNT; ++s) program_names[scene_program_index(static_cast<Scene>(s))] = scene;
    }

    // Frames at these demo times one after another, each against the exporter's still; the
    // glow target too where asked. The frames are drawn with show_light, the stills with light.
    void run(int width, int height, const std::vector<float>& times, bool glow, Light light = Light::exact) {
        start(width, height);
        ASSERT_FALSE(HasFatalFailure());
        for (float t : times) {
            ASSERT_TRUE(show_frame_at(t));
            int w = 0, h = 0;
            const std::vector<unsigned char> frame = read_target(Target::final_frame, 3, &w, &h);
            const std::vector<unsigned char> glow_pixels = glow ? read_target(Target::glow, 3, &w, &h)
                                                                : std::vector<unsigned char>{};
            const Image still = exporter_still(t, width, height, "final", "", light);
            ASSERT_FALSE(still.rgb.empty()) << "the exporter drew no still at " << t;
            const Agreement a = compare(frame, still.rgb);
            std::printf("%dx%d frame at %g: %.2f%% within 1/255 of the still (largest %d/255)\n", width,
                        height, t, a.share * 100, a.largest);
            EXPECT_EQ(a.largest, 0) << width << "x" << height << " frame at " << t;
            if (glow) {
                const Image glow_still = exporter_still(t, width, height, "glow", "", light);
                const Agreement g = compare(glow_pixels, glow_still.rgb);
                std::printf("%dx%d glow at %g: %.2f%% within 1/255 of the still (largest %d/255)\n", width,
                            height, t, g.share * 100, g.largest);
                EXPECT_EQ(g.largest, 0) << width << "x" << height << " glow at " << t;
            }
        }
        for (const std::string& finding : gl_state_findings()) ADD_FAILURE() << finding;
    }
};

// Below 320 x 180 the blur taps directly.
TEST_F(FrameRun, DirectTapsEqualTheStills) {
    run(64, 36, {3.5f, 45.f, 62.f, 90.3f, 101.3f, 140.2f, 188.f}, false);
}

// From 320 x 180 (multiples of 4) through the tap grid and the row sums, which the next
// frame draws into again.
TEST_F(FrameRun, RowSumsEqualTheStills) { run(320, 180, {62.f, 90.3f, 140.2f}, true); }

// The same at a size that software drivers without a JIT draw in seconds.
TEST_F(FrameRun, DirectTapsAtATinySizeEqualTheStills) { run(32, 18, {20.f, 90.3f, 140.2f}, false); }

// The row-sum path with a cheap scene standing in for the show's, so that slow drivers can
// run it: each frame of a run equals the same frame drawn first in a fresh context.
TEST_F(FrameRun, RowSumsWithAStandInSceneEqualFreshStarts) {
    const float times[] = {20.f, 45.f, 90.3f};
    std::vector<std::vector<unsigned char>> fresh;
    for (float t : times) {
        // Another size first: the context and every GL object are made anew.
        std::string error;
        ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;
        start_with_stand_in(320, 180);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(render_targets.tap_grid_framebuffer, 0u);
        show_frame_at(t);
        int w = 0, h = 0;
        fresh.push_back(read_target(Target::final_frame, 3, &w, &h));
        for (const std::string& finding : gl_state_findings()) ADD_FAILURE() << finding;
    }
    std::string error;
    ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;
    start_with_stand_in(320, 180);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < std::size(times); ++i) {
        show_frame_at(times[i]);
        int w = 0, h = 0;
        const Agreement a = compare(read_target(Target::final_frame, 3, &w, &h), fresh[i]);
        std::printf("320x180 stand-in frame at %g: %.2f%% within 1/255 of a fresh start (largest %d/255)\n",
                    times[i], a.share * 100, a.largest);
        EXPECT_EQ(a.largest, 0) << "frame at " << times[i];
    }
    for (const std::string& finding : gl_state_findings()) ADD_FAILURE() << finding;
}

// Frames drawn at a scale, one after another in one context with scales up and down, are the
// show at the drawn size: the scene and the glow in the drawn part of their targets equal a
// frame of that size drawn in a fresh context, with the blur tapping directly and through the
// tap grid. A full-size frame after them equals a fresh one: nothing of the scaled frames
// stays behind.
TEST_F(FrameRun, ScaledFramesAreTheShowAtTheDrawnSize) {
    const int width = 640, height = 360;
    struct Step {
        float scale, t;
    };
    // 472 x 264 blurs through the grid; 300 x 168 and 160 x 88 tap directly. A large square
    // (at t = 400) leaves white beyond the drawn part of the next, smaller frames.
    const Step steps[] = {{1.f, 400.f}, {.47f, 40.f}, {.74f, 400.f}, {.25f, 60.f}, {.74f, 40.f}, {1.f, 60.f}};
    struct Pictures {
        std::vector<unsigned char> scene, glow, frame;
        int width = 0, height = 0;
    };
    auto draw = [](float t, float scale) {
        FramePlan plan = plan_frame(t);
        plan.scale = scale;
        frame_passes(plan, render_targets);
        Pictures p;
        int w = 0, h = 0;
        p.scene = read_target(Target::scene, 3, &p.width, &p.height, scale);
        p.glow = read_target(Target::glow, 3, &w, &h, scale);
        p.frame = read_target(Target::final_frame, 3, &w, &h, scale);
        return p;
    };
    std::vector<Pictures> fresh;
    for (const Step& step : steps) {
        const DrawnSizes drawn = drawn_sizes(width, height, step.scale);
        std::string error;
        ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;  // a new context
        start_with_stand_in(drawn.width, drawn.height);
        ASSERT_FALSE(HasFatalFailure());
        fresh.push_back(draw(step.t, 1.f));
    }
    std::string error;
    ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;
    start_with_stand_in(width, height);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(render_targets.tap_grid_framebuffer, 0u);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Pictures scaled = draw(steps[i].t, steps[i].scale);
        const DrawnSizes drawn = drawn_sizes(width, height, steps[i].scale);
        ASSERT_EQ(scaled.width, drawn.width);
        ASSERT_EQ(scaled.height, drawn.height);
        const Agreement scene = compare(scaled.scene, fresh[i].scene);
        const Agreement glow = compare(scaled.glow, fresh[i].glow);
        std::printf("scale %.2f (%dx%d): scene largest difference %d/255, glow %d/255 (%.2f%% within 1/255)\n",
                    steps[i].scale, drawn.width, drawn.height, scene.largest, glow.largest, glow.share * 100);
        EXPECT_EQ(scene.largest, 0) << "scale " << steps[i].scale;
        // The glow's taps land where the smaller frame's land, computed from other numbers.
        EXPECT_LE(glow.largest, 1) << "scale " << steps[i].scale;
        if (steps[i].scale == 1.f) EXPECT_EQ(compare(scaled.frame, fresh[i].frame).largest, 0);
    }
    for (const std::string& finding : gl_state_findings()) ADD_FAILURE() << finding;
}

// The size the web page and the release screenshot use: two frames, the second after the
// blur has run once, at times whose pictures draw in a few seconds there and glow brightly
// (frames elsewhere take several times longer on a software renderer).
TEST_F(FrameRun, DefaultWebSizeEqualsTheStills) { run(1280, 720, {164.f, 164.1f}, false); }

// The map light in the show's loop: each frame draws the lamp map before the scene, which
// reads it, and the next frame's lamp map pass draws into it again.
TEST_F(FrameRun, MapLightEqualsTheStills) {
    struct MapLightForTheShow {
        MapLightForTheShow() { show_light = Light::map; }
        ~MapLightForTheShow() { show_light = Light::exact; }
    } map_light;
    run(64, 36, {3.5f, 45.f, 62.f, 101.3f, 140.2f}, false, Light::map);
    run(320, 180, {90.3f}, true, Light::map);
}

// The check itself: a GL error and a feedback loop made on purpose are both reported.
TEST_F(FrameRun, StateCheckSeesErrorsAndFeedbackLoops) {
    start(32, 18);
    ASSERT_FALSE(HasFatalFailure());
    glEnable(0x7fff);  // no such capability
    show_frame_at(62.f);
    ASSERT_FALSE(gl_state_findings().empty());
    gl_state_check_start();
    // The glow texture on the blur's own unit while the blur draws into it.
    const char* sampling = R"(#version 440
out vec4 fragColor;
layout(binding=1) uniform sampler2D iChannel1;
void main() { fragColor = texture(iChannel1, vec2(.5)); }
)";
    std::string log;
    const GLuint program = build_test_program(sampling, &log);
    ASSERT_NE(program, 0u) << log;
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, render_targets.glow_colour);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.glow_framebuffer);
    glRects(-1, -1, 1, 1);
    ASSERT_EQ(gl_state_findings().size(), 1u);
    EXPECT_NE(gl_state_findings()[0].find("feedback loop"), std::string::npos) << gl_state_findings()[0];

    // The lamp map through an integer sampler while its own pass draws into it.
    gl_state_check_start();
    const char* integer_sampling = R"(#version 440
out highp uint lampMapOut;
layout(binding=2) uniform highp usampler2D iLampMap;
void main() { lampMapOut = texelFetch(iLampMap, ivec2(0), 0).r; }
)";
    const GLuint integer_program = build_test_program(integer_sampling, &log);
    ASSERT_NE(integer_program, 0u) << log;
    gl.glUseProgram(integer_program);
    gl.glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, render_targets.lamp_map);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.lamp_map_framebuffer);
    glRects(-1, -1, 1, 1);
    ASSERT_EQ(gl_state_findings().size(), 1u);
    EXPECT_NE(gl_state_findings()[0].find("iLampMap"), std::string::npos) << gl_state_findings()[0];
}

struct Still {
    float t;
    int width, height;
    const char* target;
};

// The exporter's stills on this driver against the reference driver's. Drivers compile the
// same source to different float operations (fused or not, other approximations), so a
// ray that grazes a surface may land on either side of it: a few pixels may differ by more.
void compare_with_reference(const std::vector<Still>& stills) {
    const char* reference = std::getenv("VANTOREL_TEST_REFERENCE_ENV");
    if (reference == nullptr) GTEST_SKIP() << "no reference driver named";
    for (const Still& c : stills) {
        const Image ours = exporter_still(c.t, c.width, c.height, c.target);
        const Image theirs = exporter_still(c.t, c.width, c.height, c.target, reference);
        ASSERT_FALSE(ours.rgb.empty() || theirs.rgb.empty()) << c.target << " at " << c.t;
        const Agreement a = compare(ours.rgb, theirs.rgb);
        std::printf("%dx%d %s at %g: %.2f%% within 1/255 of the reference (largest %d/255)\n", c.width,
                    c.height, c.target, c.t, a.share * 100, a.largest);
        EXPECT_GE(a.share, .99) << c.width << "x" << c.height << " " << c.target << " at " << c.t;
    }
}

// Each scene but the slicing one, whose float chaos lets any two drivers part ways; the
// glow and the final picture at times when it is not on screen. The final pictures hold the
// scenes at their times, which are not drawn again on their own: a still takes softpipe
// seconds, more where the rays march far (which is why the flight is seen at 42, not 45).
TEST(DriverComparison, StillsAgreeWithTheReference) {
    compare_with_reference({{3.5f, 48, 27, "scene"},
                            {20.f, 48, 27, "scene"},
                            {42.f, 48, 27, "scene"},
                            {90.3f, 48, 27, "glow"},
                            {90.3f, 48, 27, "final"},
                            {140.2f, 48, 27, "final"}});
}

// The glow through the tap grid and the row sums.
TEST(DriverComparison, RowSumsGlowAgreesWithTheReference) { compare_with_reference({{90.3f, 320, 180, "glow"}}); }

}  // namespace
