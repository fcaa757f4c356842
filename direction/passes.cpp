#include "direction/passes.h"

#include "direction/frame_scale.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"

namespace {

// Uniform locations of the blur program, beyond iResolution.
constexpr GLint BLUR_PASS_LOCATION = 3;
constexpr GLint BLUR_SCENE_FRACTION_LOCATION = 4;
// ... and of the composite program.
constexpr GLint COMPOSITE_SCENE_SIZE_LOCATION = 3;
constexpr GLint COMPOSITE_GLOW_FRACTION_LOCATION = 4;
enum BlurPass { BLUR_DIRECT = 0, BLUR_TO_GRID = 1, BLUR_FROM_ROW_SUMS = 2, BLUR_TO_ROW_SUMS = 3 };

// The rectangle covering the viewport; the fragment program of the pass shades it.
void full_screen_rectangle() { gl_draw_rectangle(); }

void set_resolution(GLsizei width, GLsizei height) {
    gl.glUniform3f(0, static_cast<float>(width), static_cast<float>(height), 0.f);
}

// The viewport the caller left, put back after a pass that draws at a size of its own.
struct SavedViewport {
    GLint v[4];
    SavedViewport() { glGetIntegerv(GL_VIEWPORT, v); }
    ~SavedViewport() { glViewport(v[0], v[1], v[2], v[3]); }
};

// A scene or glow drawn into the lower-left part of its target gets a black column and row
// just outside that part, where the rest of the target still holds older frames. Filtered
// reads at its edge then mix in black as they mix in the transparent border at the edge of
// a whole target, and reads clamped to its edge find black beyond it.
void black_edges(GLsizei drawn_width, GLsizei drawn_height, GLsizei width, GLsizei height) {
    if (drawn_width == width && drawn_height == height) return;
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    if (drawn_width < width) {
        glScissor(drawn_width, 0, 1, drawn_height + (drawn_height < height ? 1 : 0));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (drawn_height < height) {
        glScissor(0, drawn_height, drawn_width, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The rectangle over a target of which a scene drawn at a scale below 1 fills only the
// drawn part: that part's viewport for the draw, then the black edges. At scale 1 the
// viewport stays as the caller left it.
void rectangle_into_part(float scale, GLsizei drawn_width, GLsizei drawn_height, GLsizei width, GLsizei height) {
    if (!(scale < 1.f)) {
        full_screen_rectangle();
        return;
    }
    const SavedViewport saved;
    glViewport(0, 0, drawn_width, drawn_height);
    full_screen_rectangle();
    black_edges(drawn_width, drawn_height, width, height);
}

// Leaves units first to first + count - 1 without a texture, unit 0 active.
void unbind_textures(int first, int count) {
    for (int unit = first + count - 1; unit >= first; --unit) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Each pass binds the textures it reads and the framebuffer it draws into, and a pass that
// reads a texture which some framebuffer renders into unbinds it after its last draw. No
// draw then renders into a texture that its program could sample: WebGL refuses such a
// draw as a feedback loop, and desktop GL leaves its result undefined.

// The lamp map has a size of its own: it gets its viewport for its draw.
void lamp_map_pass(GLuint program, const FramePlan& plan, const RenderTargets& r) {
    gl.glUseProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.lamp_map_framebuffer);
    const SavedViewport saved;
    glViewport(0, 0, 3 * r.lamp_map_face, 2 * r.lamp_map_face);
    set_resolution(3 * r.lamp_map_face, 2 * r.lamp_map_face);
    gl.glUniform1f(1, plan.scene_time);
    glDisable(GL_BLEND);
    full_screen_rectangle();
}

// With the map light the scene reads the lamp map on unit 2, unbound again after the draw
// (the next frame's lamp map pass draws into it). Drawn at a scale below 1, the scene has
// the viewport of its part of the target, and iResolution is that part's size.
void scene_pass(GLuint program, const FramePlan& plan, const RenderTargets& r) {
    gl.glUseProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.scene_framebuffer);
    if (plan.light == Light::map) {
        gl.glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, r.lamp_map);
    }
    const DrawnSizes drawn = drawn_sizes(r.width, r.height, plan.scale);
    set_resolution(drawn.width, drawn.height);
    gl.glUniform1f(1, plan.scene_time);
    glDisable(GL_BLEND);
    rectangle_into_part(plan.scale, drawn.width, drawn.height, r.width, r.height);
    if (plan.light == Light::map) unbind_textures(2, 1);
}

void blur_pass(GLuint program, const FramePlan& plan, const RenderTargets& r) {
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.scene_colour);
    const DrawnSizes drawn = drawn_sizes(r.width, r.height, plan.scale);
    set_resolution(drawn.glow_width, drawn.glow_height);
    // Where the taps fall in the scene texture: the part of it the scene was drawn into.
    gl.glUniform3f(BLUR_SCENE_FRACTION_LOCATION, static_cast<float>(drawn.width) / static_cast<float>(r.width),
                   static_cast<float>(drawn.height) / static_cast<float>(r.height), 0.f);
    const bool grid = blur_uses_tap_grid(r, drawn);
    if (grid) {
        {
            // The grid and the row sums have sizes of their own: each gets its viewport for
            // its draw.
            const SavedViewport saved;
            gl.glBindFramebuffer(GL_FRAMEBUFFER, r.tap_grid_framebuffer);
            glViewport(0, 0, tap_grid_side(drawn.glow_width), tap_grid_side(drawn.glow_height));
            gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_TO_GRID);
            full_screen_rectangle();

            gl.glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, r.tap_grid_colour);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, r.row_sums_framebuffer);
            glViewport(0, 0, drawn.glow_width, tap_grid_side(drawn.glow_height));
            gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_TO_ROW_SUMS);
            full_screen_rectangle();
        }
        for (int i = 0; i < ROW_SUMS_TEXTURES; ++i) {
            gl.glActiveTexture(GL_TEXTURE2 + i);
            glBindTexture(GL_TEXTURE_2D, r.row_sums_colour[i]);
        }
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_FROM_ROW_SUMS);
    } else {
        gl.glUniform1i(BLUR_PASS_LOCATION, BLUR_DIRECT);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.glow_framebuffer);
    // At scale 1 the viewport stays at the full size; only the glow target's own area is drawn.
    rectangle_into_part(plan.scale, drawn.glow_width, drawn.glow_height, r.glow_width, r.glow_height);
    // The grid and the row sums are drawn into again by the next frame's blur.
    if (grid) unbind_textures(1, 1 + ROW_SUMS_TEXTURES);
}

// The scene and the glow scaled up to the whole frame from the parts they were drawn in.
void composite_pass(GLuint program, const FramePlan& plan, const RenderTargets& r) {
    gl.glUseProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, r.frame_framebuffer);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.scene_colour);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.glow_colour);
    set_resolution(r.width, r.height);
    const DrawnSizes drawn = drawn_sizes(r.width, r.height, plan.scale);
    gl.glUniform3f(COMPOSITE_SCENE_SIZE_LOCATION, static_cast<float>(drawn.width), static_cast<float>(drawn.height), 0.f);
    const float glow_x = r.glow_width > 0 ? static_cast<float>(drawn.glow_width) / static_cast<float>(r.glow_width) : 1.f;
    const float glow_y =
        r.glow_height > 0 ? static_cast<float>(drawn.glow_height) / static_cast<float>(r.glow_height) : 1.f;
    gl.glUniform3f(COMPOSITE_GLOW_FRACTION_LOCATION, glow_x, glow_y, 0.f);
    glDisable(GL_BLEND);
    full_screen_rectangle();
    // The scene and the glow are drawn into by the next frame's first two passes.
    unbind_textures(0, 2);
}

void overlay_pass(GLuint program, const FramePlan& plan, const RenderTargets& r) {
    // Blended over the frame, which stays bound from the composite pass. The writer takes
    // the demo time itself: its text runs on the demo clock while the scenes jump.
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.atlas_a);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.atlas_b);
    set_resolution(r.width, r.height);
    gl.glUniform1f(1, plan.t);
    gl.glUniform1f(2, plan.fade);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    full_screen_rectangle();
}

constexpr Pass sequence[PASS_COUNT] = {Pass::lamp_map, Pass::scene, Pass::blur, Pass::composite, Pass::overlay};

}  // namespace

GLuint scene_program(Scene scene) { return program_names[scene_program_index(scene)]; }

GLuint pass_program(Pass pass, const FramePlan& plan) {
    switch (pass) {
    case Pass::lamp_map: return program_names[lamp_map_program_index(plan.scene)];
    case Pass::scene:
        return plan.light == Light::map ? program_names[map_light_program_index(plan.scene)] : scene_program(plan.scene);
    case Pass::blur: return program_names[PROGRAM_BLUR];
    case Pass::composite: return program_names[PROGRAM_BLOOM_COPYBUFFER];
    case Pass::overlay: return program_names[PROGRAM_WRITER];
    }
    return 0;
}

void draw_pass(Pass pass, const FramePlan& plan, const RenderTargets& targets, GLuint program) {
    switch (pass) {
    case Pass::lamp_map: lamp_map_pass(program, plan, targets); break;
    case Pass::scene: scene_pass(program, plan, targets); break;
    case Pass::blur: blur_pass(program, plan, targets); break;
    case Pass::composite: composite_pass(program, plan, targets); break;
    case Pass::overlay: overlay_pass(program, plan, targets); break;
    }
}

void frame_passes(const FramePlan& plan, const RenderTargets& targets, PassHook hook) {
    for (const Pass pass : sequence) {
        // Under the exact light the lamp map pass draws nothing; its hook still follows, so
        // that every frame has the same passes to time.
        if (pass != Pass::lamp_map || plan.light == Light::map) draw_pass(pass, plan, targets, pass_program(pass, plan));
        if (hook.after != nullptr) hook.after(pass, hook.context);
    }
}

FramePlan still_plan(float t, int scene, float scene_time) {
    FramePlan plan = plan_frame(t);
    if (scene >= 0) {
        plan.scene = static_cast<Scene>(scene);
        plan.scene_time = scene_time;
    }
    return plan;
}
