/*
 * Creates GL textures and framebuffers and leaves each one bound, so a caller can go on
 * configuring it at once. The filter and wrap calls act on whatever is bound to GL_TEXTURE_2D, so
 * they must follow the bind.
 */
#include "direction/texture_setup.h"

#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"

void texture_filters(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GLuint new_filtered_texture(GLint format, GLsizei width, GLsizei height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is allocated, and the default minification filter reads mipmaps; without this
    // the texture would be incomplete.
    texture_filters(GL_LINEAR);
    // The legacy clamp (not clamp-to-edge): samples past an edge mix in the transparent border.
    gl_wrap_clamp();
    return texture;
}

GLuint new_colour_texture(GLsizei width, GLsizei height) { return new_filtered_texture(GL_RGB, width, height, nullptr); }

GLuint new_framebuffer() {
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return framebuffer;
}
