#include "tests/gl_state_check.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gl/gl.h"
#include "gl/gl_entry_points.h"

namespace {

bool watching = false;
bool debug_output = false;
std::vector<std::string> findings;
// The draw being made (program and framebuffer), named in what the driver says during it.
std::string current_draw = "outside a draw";

// Looked up again for every context: a new context may come with the GL library loaded anew.
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC get_attachment;
PFNGLGETACTIVEUNIFORMPROC get_active_uniform;
PFNGLGETUNIFORMLOCATIONPROC get_location;
PFNGLGETUNIFORMIVPROC get_uniform;

void note(const std::string& line) {
    // A fault repeats every frame; the first few say enough.
    if (findings.size() < 40) findings.push_back(line);
}

template <typename F>
F lookup(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

void GLAPIENTRY on_debug_message(GLenum, GLenum type, GLuint, GLenum severity, GLsizei,
                                 const GLchar* message, const void*) {
    if (!watching) return;
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
        note(std::string("driver, ") + current_draw + ": " + message);
}

// Textures attached to the draw framebuffer (none for the window's own).
std::vector<GLuint> attached_textures() {
    std::vector<GLuint> names;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0) return names;
    GLint colour_attachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colour_attachments);
    std::vector<GLenum> points{GL_DEPTH_ATTACHMENT};
    for (GLint i = 0; i < colour_attachments; ++i) points.push_back(GL_COLOR_ATTACHMENT0 + i);
    for (GLenum point : points) {
        GLint type = GL_NONE, name = 0;
        get_attachment(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_TEXTURE) continue;
        get_attachment(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        names.push_back(static_cast<GLuint>(name));
    }
    return names;
}

// The rule WebGL enforces before every draw: no sampler of the current program may read,
// through its unit, a texture attached to the framebuffer drawn into.
void check_feedback_loop() {
    const std::vector<GLuint> attached = attached_textures();
    if (attached.empty()) return;
    GLint program = 0, uniforms = 0, active_unit = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_unit);
    gl.glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        get_active_uniform(static_cast<GLuint>(program), static_cast<GLuint>(i), sizeof name, nullptr,
                           &size, &type, name);
        // (The lamp map is read through an unsigned integer sampler.)
        if (type != GL_SAMPLER_2D && type != GL_INT_SAMPLER_2D && type != GL_UNSIGNED_INT_SAMPLER_2D) continue;
        GLint unit = 0;
        get_uniform(static_cast<GLuint>(program), get_location(static_cast<GLuint>(program), name), &unit);
        gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        for (GLuint texture : attached)
            if (bound != 0 && static_cast<GLuint>(bound) == texture)
                note("feedback loop: program " + std::to_string(program) + " samples texture " +
                     std::to_string(bound) + " (" + name + ", unit " + std::to_string(unit) +
                     ") while it is attached to the framebuffer drawn into");
    }
    gl.glActiveTexture(static_cast<GLenum>(active_unit));
}

void check_error(const char* when) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", error);
        note(std::string("glGetError ") + when + ": " + code);
    }
}

}  // namespace

// Every pass draws its rectangle through here: the state is checked before the draw, the
// error flag after it.
extern "C" void GLAPIENTRY glRects(GLshort x1, GLshort y1, GLshort x2, GLshort y2) {
    using Rects = void(GLAPIENTRY*)(GLshort, GLshort, GLshort, GLshort);
    const auto real = reinterpret_cast<Rects>(dlsym(RTLD_NEXT, "glRects"));
    if (watching) {
        check_error("before a draw");
        check_feedback_loop();
        GLint program = 0, framebuffer = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        current_draw = "drawing program " + std::to_string(program) + " into framebuffer " + std::to_string(framebuffer);
    }
    real(x1, y1, x2, y2);
    if (watching) check_error(("after " + current_draw).c_str());
    current_draw = "outside a draw";
}

void gl_state_check_start() {
    findings.clear();
    get_attachment = lookup<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC>("glGetFramebufferAttachmentParameteriv");
    get_active_uniform = lookup<PFNGLGETACTIVEUNIFORMPROC>("glGetActiveUniform");
    get_location = lookup<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    get_uniform = lookup<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    const auto callback = lookup<PFNGLDEBUGMESSAGECALLBACKPROC>("glDebugMessageCallback");
    debug_output = callback != nullptr;
    if (debug_output) {
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        callback(on_debug_message, nullptr);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    watching = true;
}

const std::vector<std::string>& gl_state_findings() { return findings; }

bool gl_state_check_has_debug_output() { return debug_output; }
