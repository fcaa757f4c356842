// The WebGL2 bodies of the dialect calls (the web build, through Emscripten's GLES3).
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gl/gl_dialect.h"

extern "C" const unsigned char shader_rectangle_vertex[];

const char* const GL_CONTEXT_REQUIREMENT = "WebGL 2 with float colour buffers required";

bool gl_context_suitable() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context <= 0) return false;
    EmscriptenWebGLContextAttributes attributes;
    if (emscripten_webgl_get_context_attributes(context, &attributes) != EMSCRIPTEN_RESULT_SUCCESS ||
        attributes.majorVersion < 2)
        return false;
    // The blur's half-float target is drawn into.
    return emscripten_webgl_enable_extension(context, "EXT_color_buffer_float");
}

bool gl_entry_point_needed(const char* name) {
    return std::strcmp(name, "glCreateShaderProgramv") != 0 &&
           std::strcmp(name, "glFramebufferTexture") != 0;
}

namespace {

GLuint compiled_shader(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // The program's own log only says that a stage failed: the stage's log goes to
        // the console.
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vantorel: a shader did not compile:\n%s\n", log);
    }
    return shader;
}

// Gives the program's uniforms the locations of the desktop source, so that glUniform*(N)
// reaches the uniform declared at location N there, and its samplers their units.
// locations and units are the lists of the ES form's second and third lines ("NAME=N
// ..."). Emscripten keeps a program's location table as uniformLocsById (location ->
// WebGLUniformLocation); it is filled here once, after the link, instead of from
// Emscripten's own numbering.
EM_JS(void, web_program_names, (GLuint program, const char* locations, const char* units), {
    // (No backslashes and no destructuring in here: the text passes through a C string
    // literal and Emscripten's older JavaScript tools.)
    const pairs = (text) => UTF8ToString(text).split(" ").filter((entry) => entry.includes("="))
                                .map((entry) => entry.split("="));
    const p = GL.programs[program];
    p.uniformLocsById = {};
    p.uniformArrayNamesById = {};
    for (const pair of pairs(locations))
        p.uniformLocsById[Number(pair[1])] = GLctx.getUniformLocation(p, pair[0]);
    const previous = GLctx.getParameter(GLctx.CURRENT_PROGRAM);
    GLctx.useProgram(p);
    for (const pair of pairs(units)) {
        const sampler = GLctx.getUniformLocation(p, pair[0]);
        if (sampler) GLctx.uniform1i(sampler, Number(pair[1]));
    }
    GLctx.useProgram(previous);
});

// The "NAME=N ..." list of the ES form's comment line that starts with heading, or "".
std::string listed_names(const char* source, const char* heading) {
    const char* line = std::strstr(source, heading);
    if (line == nullptr) return {};
    line += std::strlen(heading);
    return std::string(line, std::strcspn(line, "\n"));
}

}  // namespace

GLuint gl_fragment_program(const char* source) {
    const GLuint program = glCreateProgram();
    const GLuint vertex =
        compiled_shader(GL_VERTEX_SHADER, reinterpret_cast<const char*>(shader_rectangle_vertex));
    const GLuint fragment = compiled_shader(GL_FRAGMENT_SHADER, source);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        web_program_names(program, listed_names(source, "\n// uniform locations:").c_str(),
                          listed_names(source, "\n// sampler units:").c_str());
    return program;
}

void gl_draw_rectangle() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

void gl_wrap_clamp() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void gl_attach_colour(GLenum attachment, GLuint texture) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
}

GLenum gl_depth_format() { return GL_DEPTH_COMPONENT16; }

void gl_float_colour_storage(GLenum internal_format, GLsizei width, GLsizei height) {
    const GLenum drawable = internal_format == GL_RGB16F ? GL_RGBA16F
                            : internal_format == GL_RGB32F ? GL_RGBA32F
                                                           : internal_format;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(drawable), width, height, 0, GL_RGBA,
                 GL_FLOAT, nullptr);
}
