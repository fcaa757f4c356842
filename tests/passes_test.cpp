// The render targets and the four passes, on Mesa at small sizes, with the real blur and
// composite programs and small test programs standing in for scene and writer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "direction/configured_size.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "host/show.h"
#include "tests/gl_test_context.h"

// Heap allocations through operator new, counted while counting is on. The replacements
// pair malloc with free, which GCC cannot see through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Scene stand-ins. iTime picks the picture: the scene pass hands it over unchanged.
const char* const flat_scene = R"(#version 430
out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(location=1) uniform float iTime;
void main() { fragColor = vec4(vec3(iTime), .25); }
)";

// Map-light stand-ins. The lamp map pass writes the scene time into every texel (as float
// bits); the scene reads the lamp map's last texel on unit 2 and shows a hundredth of it.
const char* const lamp_map_stand_in = R"(#version 430
out highp uint lampMapOut;
layout(location=1) uniform float iTime;
void main() { lampMapOut = floatBitsToUint(iTime); }
)";
const char* const map_light_scene = R"(#version 430
out vec4 fragColor;
layout(binding=2) uniform highp usampler2D iLampMap;
void main() {
    float t = uintBitsToFloat(texelFetch(iLampMap, textureSize(iLampMap, 0) - 1, 0).r);
    fragColor = vec4(vec3(t / 100.), .25);
}
)";

// Writer stand-in: a fixed colour at alpha iFade.
const char* const overlay_stand_in = R"(#version 440
out vec4 fragColor;
layout(location=2) uniform float iFade;
void main() { fragColor = vec4(.2, .4, .6, iFade); }
)";

struct Image {
    int width = 0, height = 0;
    std::vector<float> rgb;  // bottom row first
    float at(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

Image read_framebuffer(GLuint framebuffer, int width, int height) {
    Image image{width, height, std::vector<float>(static_cast<size_t>(width) * height * 3)};
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, image.rgb.data());
    return image;
}

// Bilinear read of an image with the legacy clamp: coordinates are clamped to [0, 1] and
// texels outside the image are the transparent black border.
float sample(const Image& image, float u, float v, int c) {
    auto texel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0.f;
        return image.at(x, y, c);
    };
    const float x = std::clamp(u, 0.f, 1.f) * image.width - .5f;
    const float y = std::clamp(v, 0.f, 1.f) * image.height - .5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
           (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
}

// The glow of one glow pixel, computed from its definition.
float expected_glow(const Image& scene, int gw, int gh, int i, int j, int c) {
    const float u = (i + .5f) / gw, v = (j + .5f) / gh;
    const float px = 6.f / gw, py = 6.f / gh;
    float sum = 0, count = 0;
    for (float x = -5.f; x < 5.f; x += .2f) {
        for (float y = -5.f; y < 5.f; y += .2f) {
            const float r = sample(scene, u + x * px, v + y * py, 0);
            const float g = sample(scene, u + x * px, v + y * py, 1);
            const float b = sample(scene, u + x * px, v + y * py, 2);
            const float luma = r * .3f + g * .59f + b * .11f;
            const float s = std::clamp((luma - .65f) / .2f, 0.f, 1.f);
            const float channel = c == 0 ? r : c == 1 ? g : b;
            sum += 8.5f * channel * (s * s * (3 - 2 * s)) * (1 - std::sqrt(x * x + y * y) / 7.f);
            count += 1;
        }
    }
    return std::clamp(sum / count, 0.f, 1.f);
}

// Single passes of the sequence: the scene with a test program, the others with the
// programs the fixture put in place.
void scene_pass(GLuint program, float scene_time) {
    draw_pass(Pass::scene, FramePlan{0.f, SCENE_SPHEREGRID_LIGHTS, scene_time, 0.f}, render_targets, program);
}
void blur_pass() { draw_pass(Pass::blur, FramePlan{}, render_targets, pass_program(Pass::blur, FramePlan{})); }
void composite_pass() {
    draw_pass(Pass::composite, FramePlan{}, render_targets, pass_program(Pass::composite, FramePlan{}));
}

class Passes : public ::testing::Test {
protected:
    void open(int width, int height) {
        std::string error;
        ASSERT_TRUE(open_test_gl_context(width, height, &error)) << error;
        std::fill(std::begin(program_names), std::end(program_names), 0u);
        program_names[PROGRAM_BLUR] = build(shader_sources[PROGRAM_BLUR]);
        program_names[PROGRAM_BLOOM_COPYBUFFER] = build(shader_sources[PROGRAM_BLOOM_COPYBUFFER]);
        program_names[PROGRAM_WRITER] = build(overlay_stand_in);
        ASSERT_TRUE(targets_init());
    }
    static GLuint build(const char* source) {
        std::string log;
        const GLuint program = build_test_program(source, &log);
        EXPECT_NE(program, 0u) << log;
        return program;
    }
    int w() const { return configured_size.width; }
    int h() const { return configured_size.height; }
    Image scene() const { return read_framebuffer(render_targets.scene_framebuffer, w(), h()); }
    Image glow() const { return read_framebuffer(render_targets.glow_framebuffer, w() / 4, h() / 4); }
};

}  // namespace

TEST_F(Passes, DarkSceneGivesBlackGlow) {
    open(128, 72);
    scene_pass(build(flat_scene), .6f);  // luma .6, under the soft clip
    blur_pass();
    const Image g = glow();
    for (float value : g.rgb) ASSERT_EQ(value, 0.f);
}

TEST_F(Passes, WhiteSceneGlowsFullyButInTheCorners) {
    open(320, 320);  // glow 80 x 80: the middle is farther than the taps reach from every edge
    scene_pass(build(flat_scene), 1.f);
    blur_pass();
    const Image s = scene(), g = glow();
    EXPECT_EQ(g.at(40, 40, 0), 1.f);
    const float corner = g.at(0, 0, 0);
    EXPECT_LT(corner, 1.f);
    EXPECT_NEAR(corner, expected_glow(s, 80, 80, 0, 0, 0), 2.f / 255);
}

TEST_F(Passes, SmallSquareSpreadsOverThirtyGlowPixels) {
    open(320, 320);  // glow 80 x 80
    scene_pass(build(square_scene), 48.f);  // 12 glow pixels across
    blur_pass();
    const Image s = scene(), g = glow();
    // Every glow pixel of the middle row matches the blur computed from its definition.
    for (int i = 0; i < 80; ++i)
        EXPECT_NEAR(g.at(i, 40, 1), expected_glow(s, 80, 80, i, 40, 1), 3.f / 255) << i;
    // The square spans pixels 34 to 45; the taps reach 30 glow pixels beyond it.
    EXPECT_GT(g.at(34 - 28, 40, 0), 0.f);
    EXPECT_EQ(g.at(34 - 33, 40, 0), 0.f);
    EXPECT_GT(g.at(45 + 28, 40, 0), 0.f);
    EXPECT_EQ(g.at(45 + 33, 40, 0), 0.f);
    // Falling with the distance from the square.
    for (int i = 34; i > 6; --i) EXPECT_GE(g.at(i, 40, 0), g.at(i - 1, 40, 0)) << i;
}

TEST_F(Passes, CompositeAddsPointEightTwoFiveOfTheGlow) {
    open(320, 320);
    scene_pass(build(square_scene), 48.f);
    blur_pass();
    composite_pass();
    const Image s = scene(), g = glow();
    std::vector<float> rgba(static_cast<size_t>(w()) * h() * 4);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w(), h(), GL_RGBA, GL_FLOAT, rgba.data());
    for (int y = 0; y < h(); y += 7) {
        for (int x = 0; x < w(); x += 5) {
            const float* out = &rgba[(static_cast<size_t>(y) * w() + x) * 4];
            const float glow_g = sample(g, (x + .5f) / w(), (y + .5f) / h(), 1);
            const float expected = std::min(1.f, s.at(x, y, 1) + .825f * glow_g);
            if (glow_g == 0.f) {
                ASSERT_EQ(out[1], s.at(x, y, 1)) << x << "," << y;
            }
            ASSERT_NEAR(out[1], expected, 2.f / 255) << x << "," << y;
            ASSERT_EQ(out[3], 1.f);
        }
    }
}

TEST_F(Passes, OnlyTheOverlayBlends) {
    open(64, 36);
    program_names[PROGRAM_SPHEREGRID_LIGHTS] = build(flat_scene);  // drawn for t < 13.7
    // Two frames: the second starts with blending left on by the first overlay.
    const FramePlan plan = plan_frame(5.f);
    for (int frame = 0; frame < 2; ++frame) {
        frame_passes(plan, render_targets);
        // The flat scene writes alpha .25; a blended scene pass would mix in the last frame.
        EXPECT_NEAR(scene().at(3, 3, 0), std::min(1.f, plan.scene_time), 1.f / 255);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
    }
    // The overlay blends its colour at alpha iFade over the composite.
    const float fade = plan.fade;
    const Image under = read_framebuffer(0, w(), h());
    gl.glUseProgram(0);
    composite_pass();
    const Image composite_only = read_framebuffer(0, w(), h());
    EXPECT_NEAR(under.at(10, 10, 2), .6f * fade + composite_only.at(10, 10, 2) * (1 - fade), 2.f / 255);
}

TEST_F(Passes, GlowTargetTruncatesTheQuarterSize) {
    open(1366, 768);
    const char* resolution_out = R"(#version 440
out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
void main() { fragColor = vec4(iResolution / 1000., 1.); }
)";
    program_names[PROGRAM_BLUR] = build(resolution_out);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, render_targets.glow_colour);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 341);
    EXPECT_EQ(height, 192);
    blur_pass();
    auto get_uniform = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(SDL_GL_GetProcAddress("glGetUniformfv"));
    float resolution[3] = {-1, -1, -1};
    get_uniform(program_names[PROGRAM_BLUR], 0, resolution);
    EXPECT_EQ(resolution[0], 341.f);
    EXPECT_EQ(resolution[1], 192.f);
    EXPECT_EQ(resolution[2], 0.f);
}

TEST_F(Passes, EveryFramebufferIsCompleteAndASideBelowFourHasNoGlow) {
    // Directly tapped, and through the tap grid and row sums.
    for (const auto& [width, height] : {std::pair{64, 36}, std::pair{320, 180}}) {
        open(width, height);
        for (GLuint framebuffer : {render_targets.scene_framebuffer, render_targets.glow_framebuffer,
                                   render_targets.tap_grid_framebuffer, render_targets.row_sums_framebuffer}) {
            if (framebuffer == 0) continue;
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum{GL_FRAMEBUFFER_COMPLETE}) << width;
        }
    }
    // The quarter-size glow of these has no pixels: the targets are still made (open asserts
    // it), and a bright scene comes through the composite without glow.
    for (const auto& [width, height] : {std::pair{3, 8}, std::pair{8, 3}}) {
        open(width, height);
        scene_pass(build(flat_scene), .9f);
        blur_pass();
        composite_pass();
        const Image out = read_framebuffer(0, w(), h());
        EXPECT_NEAR(out.at(1, 1, 1), .9f, 1.f / 255) << width << 'x' << height;
    }
}

TEST_F(Passes, TargetsUseTheLegacyClampAndLinearFilters) {
    open(64, 36);
    const GLuint textures[] = {render_targets.atlas_a, render_targets.atlas_b, render_targets.scene_colour,
                               render_targets.glow_colour};
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint wrap_s = 0, wrap_t = 0, min_filter = 0, mag_filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
        EXPECT_EQ(wrap_s, 0x2900);
        EXPECT_EQ(wrap_t, 0x2900);
        EXPECT_EQ(min_filter, GL_LINEAR);
        EXPECT_EQ(mag_filter, GL_LINEAR);
    }
}

TEST_F(Passes, FrameLoopCreatesAndAllocatesNothing) {
    // The small size blurs directly; the larger one through the tap grid and row sums. Under
    // the map light each frame draws the lamp map as well. Paced, the frames are timed and the
    // pace keeper asked each frame; with a budget no frame meets it holds its last step, the
    // map light at the smallest scale.
    struct Way {
        Light light;
        bool paced;
        const char* name;
    };
    for (const Way way : {Way{Light::exact, false, " exact light"}, Way{Light::map, false, " map light"},
                          Way{Light::map, true, " paced at the smallest scale"}})
        for (const auto& [width, height] : {std::pair{32, 18}, std::pair{320, 180}}) {
            const Light light = way.light;
            const char* light_name = way.name;
            open(width, height);
            if (way.paced) {
                show_pacing.paced = true;
                show_pacing.pace = pace_start(1e-6, FrameTimeSource::interval);
                show_pacing.pace.step = PACE_STEPS - 1;
            }
            ASSERT_EQ(render_targets.tap_grid_framebuffer != 0, width == 320);
            program_names[PROGRAM_SPHEREGRID_LIGHTS] = build(flat_scene);
            program_names[PROGRAM_SPHEREGRID_LIGHTS_MAP_LIGHT] = build(map_light_scene);
            program_names[PROGRAM_SPHEREGRID_LIGHTS_LAMP_MAP] = build(lamp_map_stand_in);
            show_light = light;
            // The driver compiles its own variants of each program lazily over the first
            // frames, with allocations of its own; the loop is measured once it has settled.
            for (int i = 0; i < 3; ++i) frame_draw(1.f);
            GLuint before = 0, after = 0;
            glGenTextures(1, &before);
            counting = true;
            for (int i = 0; i < 20; ++i) frame_draw(1.f + i * .1f);
            counting = false;
            show_light = Light::exact;
            if (way.paced) EXPECT_EQ(show_pacing.pace.step, PACE_STEPS - 1) << width << light_name;
            show_pacing = ShowPacing{};
            glGenTextures(1, &after);
            EXPECT_EQ(allocations.load(), 0) << width << light_name;
            // Names are handed out in order: none was taken in between.
            EXPECT_EQ(after, before + 1) << width << light_name;
            GLuint framebuffer = 0;
            gl.glGenFramebuffers(1, &framebuffer);
            EXPECT_EQ(framebuffer, render_targets.glow_framebuffer + 1) << width << light_name;
            // The frames drew with the light asked for: the map light's scene shows a
            // hundredth of the scene time the lamp map holds, the exact one white.
            EXPECT_NEAR(scene().at(3, 3, 0), light == Light::map ? plan_frame(2.9f).scene_time / 100.f : 1.f,
                        1.f / 255)
                << width << light_name;
        }
}

// Under the map light the lamp map pass draws the whole map (its own size, not the frame's)
// before the scene pass, which draws with the scene's map-light program and reads this
// frame's map on unit 2; no pass leaves the map bound to a unit, where the next frame's lamp
// map pass would draw into a texture that is bound for reading.
TEST_F(Passes, MapLightDrawsTheLampMapBeforeTheSceneThatReadsIt) {
    open(64, 36);
    program_names[PROGRAM_SPHEREGRID_LIGHTS] = build(flat_scene);
    program_names[PROGRAM_SPHEREGRID_LIGHTS_MAP_LIGHT] = build(map_light_scene);
    program_names[PROGRAM_SPHEREGRID_LIGHTS_LAMP_MAP] = build(lamp_map_stand_in);
    struct Seen {
        std::vector<Pass> passes;
        std::vector<int> lamp_map_units;  // units holding the lamp map after each pass
    } seen;
    const PassHook hook = {[](Pass pass, void* context) {
                               Seen& s = *static_cast<Seen*>(context);
                               s.passes.push_back(pass);
                               GLint active = 0, units = 0;
                               glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
                               glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
                               for (int unit = 0; unit < std::min(units, 32); ++unit) {
                                   gl.glActiveTexture(GL_TEXTURE0 + unit);
                                   GLint bound = 0;
                                   glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
                                   if (static_cast<GLuint>(bound) == render_targets.lamp_map)
                                       s.lamp_map_units.push_back(unit);
                               }
                               gl.glActiveTexture(static_cast<GLenum>(active));
                           },
                           &seen};
    // Two frames in the sphere grid scene at scene times nine seconds apart: the second
    // scene reads its own frame's lamp map, not the first's.
    for (const float t : {1.f, 10.f}) {
        FramePlan plan = plan_frame(t);
        ASSERT_EQ(plan.scene, SCENE_SPHEREGRID_LIGHTS);
        plan.light = Light::map;
        frame_passes(plan, render_targets, hook);
        EXPECT_NEAR(scene().at(3, 3, 0), plan.scene_time / 100.f, 1.f / 255) << t;
    }
    const std::vector<Pass> frame = {Pass::lamp_map, Pass::scene, Pass::blur, Pass::composite, Pass::overlay};
    std::vector<Pass> two_frames = frame;
    two_frames.insert(two_frames.end(), frame.begin(), frame.end());
    EXPECT_EQ(seen.passes, two_frames);
    EXPECT_EQ(seen.lamp_map_units, std::vector<int>{});
    // The exact light, next, draws with the scene's own program again.
    frame_passes(plan_frame(10.f), render_targets);
    EXPECT_EQ(scene().at(3, 3, 0), 1.f);
}

TEST_F(Passes, TheHookFollowsEachPassInOrder) {
    open(64, 36);
    program_names[PROGRAM_SPHEREGRID_LIGHTS] = build(flat_scene);
    struct Seen {
        std::vector<Pass> passes;
        std::vector<float> scene_red;  // the scene target's red when each pass is done
    } seen;
    const PassHook hook = {[](Pass pass, void* context) {
                               Seen& s = *static_cast<Seen*>(context);
                               s.passes.push_back(pass);
                               // The overlay draws into the framebuffer the composite left bound.
                               GLint bound = 0;
                               glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
                               s.scene_red.push_back(
                                   read_framebuffer(render_targets.scene_framebuffer, 64, 36).at(3, 3, 0));
                               gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
                           },
                           &seen};
    scene_pass(build(flat_scene), 0.f);  // a black scene before the frame
    // Demo time 1: scene time 76.43, which the flat scene clamps to white.
    frame_passes(plan_frame(1.f), render_targets, hook);
    // Under the exact light the lamp map pass draws nothing, and comes before the scene.
    ASSERT_EQ(seen.passes,
              (std::vector<Pass>{Pass::lamp_map, Pass::scene, Pass::blur, Pass::composite, Pass::overlay}));
    EXPECT_EQ(seen.scene_red, (std::vector<float>{0.f, 1.f, 1.f, 1.f, 1.f}));
}
