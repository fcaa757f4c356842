// The textures and framebuffers of the show, made once at the configured size, and the
// pictures read back from them.
#pragma once

#include <cstddef>
#include <vector>

#include "assets/atlas/atlas_size.h"
#include "gl/gl.h"

// The blur's row sums: five weight profiles of three colours, packed into four RGBA textures.
constexpr int ROW_SUMS_TEXTURES = 4;

struct RenderTargets {
    // The frame's size, and the quarter size of the glow (each side truncated).
    GLsizei width, height;
    GLsizei glow_width, glow_height;
    // The framebuffer the composite and overlay passes draw the frame into: 0, the window,
    // unless a tool draws the frame into a target of its own at the frame's size.
    GLuint frame_framebuffer;
    GLuint atlas_a;
    GLuint atlas_b;
    GLuint scene_framebuffer;
    GLuint scene_colour;
    GLuint scene_depth;
    GLuint glow_framebuffer;
    GLuint glow_colour;
    // The blur's tap grid: the soft-clipped scene where the taps fall, made for the frame's
    // glow when the frame is at least 320 x 180 and the driver can draw into float colours
    // (0 otherwise: the blur then taps directly). A scene drawn at a scale uses the part of
    // it its glow needs (blur_uses_tap_grid).
    GLuint tap_grid_framebuffer;
    GLuint tap_grid_colour;
    GLsizei tap_grid_width, tap_grid_height;
    // The taps summed along grid rows, one column per glow column, with each of the blur's
    // weight profiles: float textures drawn at once (made with the grid).
    GLuint row_sums_framebuffer;
    GLuint row_sums_colour[ROW_SUMS_TEXTURES];
    // The lamp map: six faces of lamp_map_face x lamp_map_face texels, three a row, one
    // unsigned integer each (a distance's float bits), drawn by the map light's first pass.
    GLuint lamp_map_framebuffer;
    GLuint lamp_map;
    GLsizei lamp_map_face;
};

// The lamp map's face size unless a tool asks for another: see the README's performance
// section for how it was chosen.
constexpr GLsizei LAMP_MAP_FACE = 128;

extern RenderTargets render_targets;

struct DrawnSizes;

// Grid points along one side of the tap grid for a glow of glow_side pixels.
GLsizei tap_grid_side(GLsizei glow_side);

// Whether the blur of a scene drawn at these sizes goes through the tap grid and row sums:
// when they were made, both sides of the scene are multiples of 4 (each tap then lands on
// the grid) and the glow is large enough for the grid to pay.
bool blur_uses_tap_grid(const RenderTargets& targets, const DrawnSizes& drawn);

// The two atlas pictures uploaded by targets_init (ATLAS_SIZE x ATLAS_SIZE RGBA each,
// ATLAS_BYTES long; atlas_textures.cpp).
constexpr size_t ATLAS_BYTES = size_t{ATLAS_SIZE} * ATLAS_SIZE * 4;
extern const unsigned char* atlas_a_pixels;
extern const unsigned char* atlas_b_pixels;

// Creates the atlas textures and the targets at the configured size, the frame drawn into
// the window: the scene and the glow, and the blur's tap grid and row sums where they are
// used. Returns false when the scene or the glow target is incomplete; the caller reports
// it. (A tap grid or row sums that cannot be completed leave the blur tapping directly.)
bool targets_init();

// Makes the lamp map at a face size of face texels (replacing one made before). Returns
// false if the driver cannot draw into it.
bool lamp_map_init(GLsizei face);

// Which picture of the last passes a tool reads back: the frame, or one of the targets.
enum class Target { final_frame, scene, glow };

// The pixels of that picture, top row first (read_back.cpp), with 3 (RGB) or 4 (RGBA) channels a pixel;
// width and height are set to its size. The scene and the glow of a frame drawn at a scale
// below 1 are read from the part of their targets they were drawn in.
std::vector<unsigned char> read_target(Target target, int channels, int* width, int* height, float scale = 1.f);
