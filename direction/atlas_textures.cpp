// The text atlases: the pictures built into the program (or, on the page, the ones it
// unpacked), and their upload.
#include "direction/targets.h"
#include "direction/texture_setup.h"
#include "gl/gl_dialect.h"

extern "C" const unsigned char text_atlas_a[];
extern "C" const unsigned char text_atlas_b[];

const unsigned char* atlas_a_pixels = text_atlas_a;
const unsigned char* atlas_b_pixels = text_atlas_b;

GLuint atlas_texture(const unsigned char* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ATLAS_SIZE, ATLAS_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    texture_filters(GL_LINEAR);
    // The legacy clamp (not clamp-to-edge): samples past an edge mix in the transparent border.
    gl_wrap_clamp();
    return texture;
}
