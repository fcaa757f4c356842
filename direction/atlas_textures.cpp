// The text atlases: the pictures built into the program (or, on the page, the ones it
// unpacked), and their upload.
#include "direction/targets.h"
#include "direction/texture_setup.h"

extern "C" const unsigned char text_atlas_a[];
extern "C" const unsigned char text_atlas_b[];

const unsigned char* atlas_a_pixels = text_atlas_a;
const unsigned char* atlas_b_pixels = text_atlas_b;

GLuint atlas_texture(const unsigned char* pixels) {
    return new_filtered_texture(GL_RGBA, ATLAS_SIZE, ATLAS_SIZE, pixels);
}
