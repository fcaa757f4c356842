// The desktop bodies of the dialect calls: an OpenGL 4.4 compatibility context.
#include "gl/gl_dialect.h"

#include "gl/gl_entry_points.h"

const char* const GL_CONTEXT_REQUIREMENT = "OpenGL 4.4 compatibility profile required";

bool gl_context_suitable() {
    // A context older than 3.0 knows none of these queries and leaves the zeros, which fail.
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The minor number counts only at major 4: 4.3 fails, 4.4 and 5.0 pass.
    const bool version_ok = major > 4 || (major == 4 && minor >= 4);
    return version_ok && (profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0;
}

bool gl_entry_point_needed(const char*) { return true; }

// Compiles and links in one call through the looked-up pointer, so the entry points must be loaded
// first. A failed compile still returns a program, which is where the caller reads the status and
// log.
GLuint gl_fragment_program(const char* source) {
    return gl.glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &source);
}

// The corners go through the fixed-function matrices, which must be identity for the rectangle to
// cover the viewport.
void gl_draw_rectangle() { glRects(-1, -1, 1, 1); }

void gl_wrap_clamp() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void gl_attach_colour(GLenum attachment, GLuint texture) {
    gl.glFramebufferTexture(GL_FRAMEBUFFER, attachment, texture, 0);
}

GLenum gl_depth_format() { return GL_DEPTH_COMPONENT; }

void gl_float_colour_storage(GLenum internal_format, GLsizei width, GLsizei height) {
    // With null data nothing is converted, but the pixel format must still be a legal partner of
    // the internal one: GL_RGBA16F goes with GL_RGBA, GL_RGB16F with GL_RGB.
    const bool alpha = internal_format == GL_RGBA16F || internal_format == GL_RGBA32F;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), width, height, 0,
                 alpha ? GL_RGBA : GL_RGB, GL_FLOAT, nullptr);
}
