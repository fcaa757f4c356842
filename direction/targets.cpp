// The show's render targets: made at the configured size, and the lamp map.
#include "direction/targets.h"

#include "direction/configured_size.h"
#include "direction/frame_scale.h"
#include "direction/texture_setup.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"

namespace {

const GLenum colour_attachment0[] = {GL_COLOR_ATTACHMENT0};
const GLenum row_sums_attachments[ROW_SUMS_TEXTURES] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                          GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};

// Below this many glow pixels (an 80 x 45 glow, a 320 x 180 frame) the grid's own pass
// costs more than the fetches save: the blur then taps directly.
constexpr GLsizei TAP_GRID_MIN_GLOW_PIXELS = 80 * 45;

}  // namespace

RenderTargets render_targets;

// Glow pixel g's taps reach 5 g + 6 * 50; five points a glow pixel, and 300 for the reach of
// the last pixel's taps, which start 150 points before.
GLsizei tap_grid_side(GLsizei glow_side) { return 5 * glow_side - 5 + 6 * 50 + 1; }

bool blur_uses_tap_grid(const RenderTargets& r, const DrawnSizes& drawn) {
    return r.tap_grid_framebuffer != 0 && drawn.width % 4 == 0 && drawn.height % 4 == 0 &&
           drawn.glow_width * drawn.glow_height >= TAP_GRID_MIN_GLOW_PIXELS;
}

bool targets_init() {
    RenderTargets& r = render_targets;
    const GLsizei w = configured_size.width;
    const GLsizei h = configured_size.height;
    r.width = w;
    r.height = h;
    r.glow_width = w / 4;
    r.glow_height = h / 4;
    r.frame_framebuffer = 0;

    r.atlas_a = atlas_texture(atlas_a_pixels);
    r.atlas_b = atlas_texture(atlas_b_pixels);

    r.scene_framebuffer = new_framebuffer();
    r.scene_colour = new_colour_texture(w, h);
    gl.glGenRenderbuffers(1, &r.scene_depth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, r.scene_depth);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, gl_depth_format(), w, h);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.scene_depth);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, r.scene_colour);
    gl.glDrawBuffers(1, colour_attachment0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

    // Made before the glow target, whose names stay the last ones start-up takes. (The row
    // sums' name of an earlier context is not this one's either.)
    r.tap_grid_framebuffer = 0;
    r.row_sums_framebuffer = 0;
    // Made for the frame's glow whatever its sides: the scales below 1 draw sides that are
    // multiples of 4 (frame_scale.h).
    if (r.glow_width * r.glow_height >= TAP_GRID_MIN_GLOW_PIXELS) {
        r.tap_grid_width = tap_grid_side(r.glow_width);
        r.tap_grid_height = tap_grid_side(r.glow_height);
        r.tap_grid_framebuffer = new_framebuffer();
        glGenTextures(1, &r.tap_grid_colour);
        glBindTexture(GL_TEXTURE_2D, r.tap_grid_colour);
        // Half floats keep each tap to about 1/2000 of its value, well inside one 8-bit
        // step of the glow once 2601 taps are averaged.
        gl_float_colour_storage(GL_RGB16F, r.tap_grid_width, r.tap_grid_height);
        texture_filters(GL_NEAREST);
        gl_attach_colour(GL_COLOR_ATTACHMENT0, r.tap_grid_colour);
        gl.glDrawBuffers(1, colour_attachment0);

        // Full floats: a row sum reaches about 7 and its share of the glow is multiplied up
        // again, which half floats would carry into the glow's last bit.
        r.row_sums_framebuffer = new_framebuffer();
        glGenTextures(ROW_SUMS_TEXTURES, r.row_sums_colour);
        for (int i = 0; i < ROW_SUMS_TEXTURES; ++i) {
            glBindTexture(GL_TEXTURE_2D, r.row_sums_colour[i]);
            gl_float_colour_storage(GL_RGBA32F, r.glow_width, r.tap_grid_height);
            texture_filters(GL_NEAREST);
            gl_attach_colour(row_sums_attachments[i], r.row_sums_colour[i]);
        }
        gl.glDrawBuffers(ROW_SUMS_TEXTURES, row_sums_attachments);
        // A driver that cannot draw into float colours still gets the glow, tapped directly.
        const bool row_sums_complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, r.tap_grid_framebuffer);
        if (!row_sums_complete || gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            r.tap_grid_framebuffer = 0;
    }

    r.lamp_map = 0;  // names of an earlier context are not this one's
    if (!lamp_map_init(LAMP_MAP_FACE)) return false;

    r.glow_framebuffer = new_framebuffer();
    r.glow_colour = new_colour_texture(r.glow_width, r.glow_height);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, r.glow_colour);
    gl.glDrawBuffers(1, colour_attachment0);
    // Below 4 pixels on a side the quarter-size glow has no pixels and is never complete:
    // such a frame simply has no glow.
    const bool glow_empty = r.glow_width == 0 || r.glow_height == 0;
    return glow_empty || gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool lamp_map_init(GLsizei face) {
    RenderTargets& r = render_targets;
    // A second call keeps the framebuffer and gives it a new texture.
    if (r.lamp_map != 0) {
        glDeleteTextures(1, &r.lamp_map);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, r.lamp_map_framebuffer);
    } else {
        r.lamp_map_framebuffer = new_framebuffer();
    }
    r.lamp_map_face = face;
    glGenTextures(1, &r.lamp_map);
    glBindTexture(GL_TEXTURE_2D, r.lamp_map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, 3 * face, 2 * face, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
    // Integer textures are read texel by texel (the scene weighs four itself).
    texture_filters(GL_NEAREST);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, r.lamp_map);
    gl.glDrawBuffers(1, colour_attachment0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
