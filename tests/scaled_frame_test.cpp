// The scene drawn at a scale of the frame, on Mesa: the text keeps its full-size pixels, and
// the composite's upscale of a picture of hard edges comes closer to the full-size one than
// the bilinear filter, as the exporter's upscale command computes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "direction/configured_size.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "tests/gl_test_context.h"
#include "tools/export/picture_compare.h"
#include "tools/export/picture_scale.h"

namespace {

// The same picture at any size, in coordinates relative to the drawn size: flat colours
// with hard edges, a disc and a slanted band, without pixel noise.
const char* const edges_scene = R"(#version 430
out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
void main() {
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    float disc = step(length((uv - vec2(.45, .55)) * vec2(1.6, 1.)), .3);
    float band = step(uv.x * .7 + uv.y, .9);
    fragColor = vec4(vec3(.15, .2, .3) + disc * vec3(.6, .5, .2) + band * vec3(.2, .3, .5), 1.);
}
)";

// A texture read with the filter it was made with, over the whole viewport.
const char* const texture_copy = R"(#version 440
out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(binding=0) uniform sampler2D iChannel0;
void main() { fragColor = texture(iChannel0, gl_FragCoord.xy / iResolution.xy); }
)";

GLuint build(const char* source) {
    std::string log;
    const GLuint program = build_test_program(source, &log);
    EXPECT_NE(program, 0u) << log;
    return program;
}

// A context of the size with the show's blur, composite and writer, and program (or, when
// none, the show's own) drawing scene.
void open(int width, int height, Scene scene, const char* program) {
    std::string error;
    ASSERT_TRUE(open_test_gl_context(width, height, &error)) << error;
    std::fill(std::begin(program_names), std::end(program_names), 0u);
    for (const ProgramIndex p : {PROGRAM_BLUR, PROGRAM_BLOOM_COPYBUFFER, PROGRAM_WRITER})
        program_names[p] = build(shader_sources[p]);
    program_names[scene_program_index(scene)] =
        build(program != nullptr ? program : shader_sources[scene_program_index(scene)]);
    ASSERT_TRUE(targets_init());
}

std::vector<unsigned char> final_frame() {
    int w = 0, h = 0;
    return read_target(Target::final_frame, 3, &w, &h);
}

// Where the writer's alpha is 1 at plan's time and fade, top row first: its pass drawn over
// black and over white into a float frame gives the same colour there and nowhere else.
std::vector<bool> writer_opaque(const FramePlan& plan) {
    const int w = configured_size.width, h = configured_size.height;
    const FloatTarget target = make_float_target(w, h);
    RenderTargets targets = render_targets;
    targets.frame_framebuffer = target.framebuffer;
    std::vector<float> over[2];
    for (int under = 0; under < 2; ++under) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glClearColor(float(under), float(under), float(under), 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_pass(Pass::overlay, plan, targets, pass_program(Pass::overlay, plan));
        over[under].resize(static_cast<size_t>(w) * h * 3);
        glReadPixels(0, 0, w, h, GL_RGB, GL_FLOAT, over[under].data());
    }
    glDisable(GL_BLEND);
    std::vector<bool> opaque(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (static_cast<size_t>(y) * w + x) * 3;
            opaque[static_cast<size_t>(h - 1 - y) * w + x] =
                std::equal(over[0].begin() + at, over[0].begin() + at + 3, over[1].begin() + at);
        }
    return opaque;
}

}  // namespace

// With the real scene, blur, composite and writer: the scene drawn at half the size changes
// the picture, but not one pixel the writer covers whole, whether text at its fullest over
// an unfaded scene or the fade to black at the end.
TEST(ScaledFrame, WriterPixelsAreTheFullSizeOnesWhereItIsOpaque) {
    const struct {
        float t;
        size_t opaque_min;  // pixels of 160x90 the writer covers whole, at least
    } cases[] = {{20.5714286f, 60}, {200.f, 14000}};  // the logo and glyphs; all but the corners
    for (const auto& c : cases) {
        FramePlan plan = plan_frame(c.t);
        open(160, 90, plan.scene, nullptr);
        const std::vector<bool> opaque = writer_opaque(plan);
        frame_passes(plan, render_targets);
        const std::vector<unsigned char> full = final_frame();
        plan.scale = .5f;
        frame_passes(plan, render_targets);
        const std::vector<unsigned char> scaled = final_frame();
        size_t covered = 0, differ_elsewhere = 0;
        for (size_t i = 0; i < opaque.size(); ++i) {
            const bool same = std::equal(full.begin() + 3 * i, full.begin() + 3 * i + 3, scaled.begin() + 3 * i);
            if (opaque[i]) {
                ++covered;
                EXPECT_TRUE(same) << c.t << ": pixel " << i % 160 << "," << i / 160;
            } else {
                differ_elsewhere += !same;
            }
        }
        EXPECT_GE(covered, c.opaque_min) << c.t;
        EXPECT_GT(differ_elsewhere, 0u) << c.t << ": the scale changed nothing under the writer";
    }
}

// The composite's upscale of flat colours with hard edges, against the same picture drawn at
// the full size: closer than the bilinear filter, channel by channel, as its cubic across
// the edges keeps their step (and the flat parts stay flat whatever the smoothing).
TEST(ScaledFrame, CompositeUpscaleOfHardEdgesBeatsBilinear) {
    open(160, 90, SCENE_SPHEREGRID_LIGHTS, edges_scene);
    FramePlan plan = plan_frame(100.f);
    ASSERT_EQ(plan.scene, SCENE_SPHEREGRID_LIGHTS);
    int w = 0, h = 0, drawn_w = 0, drawn_h = 0;
    draw_pass(Pass::scene, plan, render_targets, pass_program(Pass::scene, plan));
    const std::vector<unsigned char> full = read_target(Target::scene, 3, &w, &h);
    for (const float scale : {.5f, .7f}) {
        plan.scale = scale;
        draw_pass(Pass::scene, plan, render_targets, pass_program(Pass::scene, plan));
        const std::vector<unsigned char> drawn = read_target(Target::scene, 3, &drawn_w, &drawn_h, scale);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.glow_framebuffer);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_pass(Pass::composite, plan, render_targets, pass_program(Pass::composite, plan));
        const std::vector<unsigned char> cubic = final_frame();
        const std::vector<unsigned char> bilinear = bilinear_scaled(drawn, drawn_w, drawn_h, w, h);
        for (int c = 0; c < 3; ++c) {
            std::vector<unsigned char> f, a, b;
            for (size_t i = static_cast<size_t>(c); i < full.size(); i += 3) {
                f.push_back(full[i]);
                a.push_back(cubic[i]);
                b.push_back(bilinear[i]);
            }
            EXPECT_GT(psnr(f, a), psnr(f, b) + .5) << "scale " << scale << ", channel " << c;
        }
    }
}

// The exporter's bilinear filter is GL's: a texture of noise, clamped to its edge, scaled up
// by the driver and by bilinear_scaled, agrees within the driver's weight rounding.
TEST(ScaledFrame, BilinearScaledIsGlsBilinearFilter) {
    std::string error;
    ASSERT_TRUE(open_test_gl_context(160, 90, &error)) << error;
    const GLuint program = build(texture_copy);
    for (const auto& [tw, th] : {std::pair{80, 44}, std::pair{37, 23}}) {
        std::vector<unsigned char> noise(static_cast<size_t>(tw) * th * 3);
        std::srand(7);
        for (unsigned char& v : noise) v = static_cast<unsigned char>(std::rand() & 255);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, noise.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 160, 90);
        glDisable(GL_BLEND);
        gl.glUseProgram(program);
        gl.glUniform3f(0, 160.f, 90.f, 0.f);
        gl_draw_rectangle();
        std::vector<unsigned char> drawn(160 * 90 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 160, 90, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());
        glDeleteTextures(1, &texture);
        // Both bottom row first: the filter's mapping is the same either way up.
        const std::vector<unsigned char> ours = bilinear_scaled(noise, tw, th, 160, 90);
        int largest = 0;
        for (size_t i = 0; i < ours.size(); ++i) largest = std::max(largest, std::abs(ours[i] - drawn[i]));
        EXPECT_LE(largest, 1) << tw << "x" << th;
    }
}
