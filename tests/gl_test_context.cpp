/*
 * Lets a test render a fragment shader off screen and read exact float pixels back.
 * open_test_gl_context has to succeed first, because it fills the gl table that the other helpers
 * call through. A test then builds a program, makes a target, binds the program, sets its uniforms
 * and calls draw_and_read. The open context lives in the globals demo_window and configured_size,
 * so one exists at a time.
 */
#include "tests/gl_test_context.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "direction/configured_size.h"
#include "gl/gl_entry_points.h"
#include "gl/program_build.h"
#include "host/demo_window.h"
#include "host/platform.h"


// With iTime 10 in a 640 pixel wide frame, centres from 315.5 to 324.5 lie within 5 of 320, which
// gives 10 white columns.
const char* const square_scene = R"(#version 430
out vec4 fragColor;
layout(location=0) uniform vec3 iResolution;
layout(location=1) uniform float iTime;
void main() {
    vec2 d = abs(gl_FragCoord.xy - iResolution.xy * .5);
    fragColor = vec4(vec3(max(d.x, d.y) < iTime * .5 ? 1. : 0.), 1.);
}
)";

bool open_test_gl_context(int width, int height, std::string* error) {
    static bool open = false;
    if (open && configured_size.width == width && configured_size.height == height) return true;
    if (open) {
        // Another size: start over with a new window and context.
        window_close(&demo_window);
        demo_window = DemoWindow{};
        open = false;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    configured_size = ConfiguredSize{width, height};
    if (!window_init(&demo_window)) {
        *error = "window_init failed";
        return false;
    }
    // The result is -1 when every name resolved, otherwise the index of the first missing one: 12
    // names glDrawBuffers.
    const int missing = gl_entry_points_load(platform_gl_lookup);
    if (missing >= 0) {
        *error = std::string("missing ") + gl_entry_names[missing];
        return false;
    }
    open = true;
    return true;
}

GLuint build_test_program(const char* source, std::string* log) {
    ProgramBuild built = program_build(source);
    if (built.linked) return built.program;
    *log = std::move(built.log);
    return 0;
}

FloatTarget make_float_target(int width, int height) {
    FloatTarget t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    // The default minifying filter wants mipmaps, and this texture has only level 0, so sampling
    // it would find it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glGenFramebuffers(1, &t.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl.glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.texture, 0);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0};
    gl.glDrawBuffers(1, buffers);
    return t;
}

std::vector<float> draw_and_read(const FloatTarget& target) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_BLEND);
    glRects(-1, -1, 1, 1);
    // Pixel (x, y) starts at (y * width + x) * 4: in a target 8 wide, (3, 2) starts at 76.
    std::vector<float> pixels(static_cast<size_t>(target.width) * target.height * 4);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

std::string assembled_source(const std::string& name) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(std::string(VANTOREL_ASSEMBLED_SHADERS_DIR) + "/" + name + ".glsl");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
