#include "direction/targets.h"

#include <algorithm>

#include "direction/configured_size.h"
#include "direction/timeline.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"

extern "C" const unsigned char text_atlas_a[];
extern "C" const unsigned char text_atlas_b[];

RenderTargets render_targets;
GLuint frame_framebuffer = 0;
const unsigned char* atlas_a_pixels = text_atlas_a;
const unsigned char* atlas_b_pixels = text_atlas_b;

namespace {

void set_filters(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GLuint upload_atlas(const unsigned char* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    set_filters(GL_LINEAR);
    // The legacy clamp (not clamp-to-edge): samples past an edge mix in the transparent border.
    gl_wrap_clamp();
    return texture;
}

// A colour texture of the given size, bound, with no initial data.
GLuint new_colour_texture(GLsizei width, GLsizei height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    set_filters(GL_LINEAR);
    gl_wrap_clamp();
    return texture;
}

GLuint new_framebuffer() {
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return framebuffer;
}

const GLenum colour_attachment0[] = {GL_COLOR_ATTACHMENT0};
const GLenum row_sums_attachments[ROW_SUMS_TEXTURES] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                          GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};

// The rectangle covering the viewport; the fragment program of the pass shades it.
void full_screen_rectangle() { gl_draw_rectangle(); }

// Leaves units first to first + count - 1 without a texture, unit 0 active.
void unbind_textures(int first, int count) {
    for (int unit = first + count - 1; unit >= first; --unit) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Grid points along one side: glow pixel g's taps reach 5 g + 6 * 50; five points a glow
// pixel, and 300 for the reach of the last pixel's taps, which start 150 points before.
GLsizei tap_grid_side(GLsizei glow_side) { return 5 * glow_side - 5 + 6 * 50 + 1; }

// Below this many glow pixels (an 80 x 45 glow, a 320 x 180 frame) the grid's own pass
// costs more than the fetches save: the blur then taps directly.
constexpr GLsizei TAP_GRID_MIN_GLOW_PIXELS = 80 * 45;

// Uniform locations of the blur program.
constexpr GLint BLUR_PASS_LOCATION = 3;
enum BlurPass { BLUR_DIRECT = 0, BLUR_TO_GRID = 1, BLUR_FROM_ROW_SUMS = 2, BLUR_TO_ROW_SUMS = 3 };

}  // namespace

bool targets_init() {
    RenderTargets& r = render_targets;
    const GLsizei w = configured_size.width;
    const GLsizei h = configured_size.height;

    r.atlas_a = upload_atlas(atlas_a_pixels);
    r.atlas_b = upload_atlas(atlas_b_pixels);

    r.scene_framebuffer = new_framebuffer();
    r.scene_colour = new_colour_texture(w, h);
    gl.glGenRenderbuffers(1, &r.scene_depth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, r.scene_depth);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, gl_depth_format(), w, h);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.scene_depth);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, r.scene_colour);
    gl.glDrawBuffers(1, colour_attachment0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

    // Made before the glow target, whose names stay the last ones start-up takes.
    r.tap_grid_framebuffer = 0;
    if (w % 4 == 0 && h % 4 == 0 && (w / 4) * (h / 4) >= TAP_GRID_MIN_GLOW_PIXELS) {
        r.tap_grid_width = tap_grid_side(w / 4);
        r.tap_grid_height = tap_grid_side(h / 4);
        r.tap_grid_framebuffer = new_framebuffer();
        glGenTextures(1, &r.tap_grid_colour);
        glBindTexture(GL_TEXTURE_2D, r.tap_grid_colour);
        // Half floats keep each tap to about 1/2000 of its value, well inside one 8-bit
        // step of the glow once 2601 taps are averaged.
        gl_float_colour_storage(GL_RGB16F, r.tap_grid_width, r.tap_grid_height);
        set_filters(GL_NEAREST);
        gl_attach_colour(GL_COLOR_ATTACHMENT0, r.tap_grid_colour);
        gl.glDrawBuffers(1, colour_attachment0);

        // Full floats: a row sum reaches about 7 and its share of the glow is multiplied up
        // again, which half floats would carry into the glow's last bit.
        r.row_sums_framebuffer = new_framebuffer();
        glGenTextures(ROW_SUMS_TEXTURES, r.row_sums_colour);
        for (int i = 0; i < ROW_SUMS_TEXTURES; ++i) {
            glBindTexture(GL_TEXTURE_2D, r.row_sums_colour[i]);
            gl_float_colour_storage(GL_RGBA32F, w / 4, r.tap_grid_height);
            set_filters(GL_NEAREST);
            gl_attach_colour(row_sums_attachments[i], r.row_sums_colour[i]);
        }
        gl.glDrawBuffers(ROW_SUMS_TEXTURES, row_sums_attachments);
        // A driver that cannot draw into float colours still gets the glow, tapped directly.
        const bool row_sums_complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, r.tap_grid_framebuffer);
        if (!row_sums_complete || gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            r.tap_grid_framebuffer = 0;
    }

    r.glow_framebuffer = new_framebuffer();
    r.glow_colour = new_colour_texture(w / 4, h / 4);
    gl_attach_colour(GL_COLOR_ATTACHMENT0, r.glow_colour);
    gl.glDrawBuffers(1, colour_attachment0);
    // Below 4 pixels on a side the quarter-size glow has no pixels and is never complete:
    // such a frame simply has no glow.
    const bool glow_empty = w / 4 == 0 || h / 4 == 0;
    return glow_empty || gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Each pass binds the textures it reads and the framebuffer it draws into, and a pass that
// reads a texture which some framebuffer renders into unbinds it after its last draw. No
// draw then renders into a texture that its program could sample: WebGL refuses such a
// draw as a feedback loop, and desktop GL leaves its result undefined.
void scene_pass(GLuint program, float scene_time) {
    const int w = configured_size.width;
    const int h = configured_size.height;
    gl.glUseProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.scene_framebuffer);
    gl.glUniform3f(0, static_cast<float>(w), static_cast<float>(h), 0.f);
    gl.glUniform1f(1, scene_time);
    glDisable(GL_BLEND);
    full_screen_rectangle();
}

void blur_pass() {
    const RenderTargets& r = render_targets;
    const GLuint program = program_names[PROGRAM_BLUR];
    const float glow_width = static_cast<float>(configured_size.width / 4);
    const float glow_height = static_cast<float>(configured_size.height / 4);
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.scene_colour);
    gl.glUniform3f(0, glow_width, glow_height, 0.f);
    if (r.tap_grid_framebuffer != 0) {
        // The grid and the row sums have sizes of their own: each gets its viewport for
        // its draw.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, r.tap_grid_framebuffer);
        glViewport(0, 0, r.tap_grid_width, r.tap_grid_height);
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_TO_GRID);
        full_screen_rectangle();

        gl.glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, r.tap_grid_colour);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, r.row_sums_framebuffer);
        glViewport(0, 0, configured_size.width / 4, r.tap_grid_height);
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_TO_ROW_SUMS);
        full_screen_rectangle();

        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int i = 0; i < ROW_SUMS_TEXTURES; ++i) {
            gl.glActiveTexture(GL_TEXTURE2 + i);
            glBindTexture(GL_TEXTURE_2D, r.row_sums_colour[i]);
        }
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_FROM_ROW_SUMS);
    } else {
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_DIRECT);
    }
    // The viewport stays at the full size; only the glow target's own area is drawn.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.glow_framebuffer);
    full_screen_rectangle();
    // The grid and the row sums are drawn into again by the next frame's blur.
    if (r.tap_grid_framebuffer != 0) unbind_textures(1, 1 + ROW_SUMS_TEXTURES);
}

void composite_pass() {
    const GLuint program = program_names[PROGRAM_BLOOM_COPYBUFFER];
    gl.glUseProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_framebuffer);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, render_targets.scene_colour);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, render_targets.glow_colour);
    gl.glUniform3f(0, static_cast<float>(configured_size.width),
                   static_cast<float>(configured_size.height), 0.f);
    glDisable(GL_BLEND);
    full_screen_rectangle();
    // The scene and the glow are drawn into by the next frame's first two passes.
    unbind_textures(0, 2);
}

void overlay_pass(float t) {
    // Blended over the window, which stays bound from the composite pass.
    const GLuint program = program_names[PROGRAM_WRITER];
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, render_targets.atlas_a);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, render_targets.atlas_b);
    gl.glUniform3f(0, static_cast<float>(configured_size.width),
                   static_cast<float>(configured_size.height), 0.f);
    gl.glUniform1f(1, t);
    gl.glUniform1f(2, fade_level(t));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    full_screen_rectangle();
}

void frame_passes(float t) { still_passes(t, -1, 0.f); }

void still_passes(float t, int scene, float scene_time) {
    const Scene chosen = scene >= 0 ? static_cast<Scene>(scene) : scene_index_for_time(t);
    // The timeline's scene time is formed in single precision.
    const float chosen_time = scene >= 0 ? scene_time : scene_time_offset(t) + t;
    scene_pass(scene_program(chosen), chosen_time);
    blur_pass();
    composite_pass();
    overlay_pass(t);
}

std::vector<unsigned char> read_target(Target target, int channels, int* width, int* height) {
    GLuint framebuffer = frame_framebuffer;
    *width = configured_size.width;
    *height = configured_size.height;
    if (target == Target::scene) framebuffer = render_targets.scene_framebuffer;
    if (target == Target::glow) {
        framebuffer = render_targets.glow_framebuffer;
        *width /= 4;
        *height /= 4;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t stride = static_cast<size_t>(*width) * static_cast<size_t>(channels);
    std::vector<unsigned char> bottom_up(stride * static_cast<size_t>(*height));
    glReadPixels(0, 0, *width, *height, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<unsigned char> top_down(bottom_up.size());
    for (int y = 0; y < *height; ++y)
        std::copy_n(bottom_up.data() + stride * static_cast<size_t>(*height - 1 - y), stride,
                    top_down.data() + stride * static_cast<size_t>(y));
    return top_down;
}
