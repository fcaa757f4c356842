// The passes of every frame, in one sequence: with the map light, the lamp map first; the
// scene into the scene target, the blur into the glow target, the composite and the text
// overlay into the frame. The sequence draws what a frame plan says into the targets it is
// given, at their own sizes; the viewport stays as the caller left it (the window's, on a
// window).
#pragma once

#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl.h"

enum class Pass { lamp_map, scene, blur, composite, overlay };
constexpr int PASS_COUNT = 5;

// Called after each pass has been drawn (for timers): which pass, and the caller's context.
struct PassHook {
    void (*after)(Pass pass, void* context) = nullptr;
    void* context = nullptr;
};

// The program that draws a scene (a program name).
GLuint scene_program(Scene scene);

// The program a pass draws with for a plan: the plan's scene's lamp map program, its scene
// program (with the plan's light), the blur, the bloom composite or the writer.
GLuint pass_program(Pass pass, const FramePlan& plan);

// The passes of the plan, in order, each followed by the hook; the lamp map pass draws only
// when the plan asks for the map light.
void frame_passes(const FramePlan& plan, const RenderTargets& targets, PassHook hook = {});

// One pass of the sequence drawn with another program (a tool comparing programs): as the
// sequence draws it, with the same inputs, uniforms and state.
void draw_pass(Pass pass, const FramePlan& plan, const RenderTargets& targets, GLuint program);

// The plan of a still: the timeline's plan for t, with scene (when not negative) drawn at
// scene_time in place of the timeline's scene and its time.
FramePlan still_plan(float t, int scene, float scene_time);
