// Each pass's GPU time from GL elapsed-time queries (desktop GL's, or WebGL2's where the
// browser exposes them: gpu_query.h). A frame's queries are read a few frames later, once
// the GPU has answered, so nothing waits for them; each frame carries a tag of its caller's
// (what it was drawn with) that comes back with its times. Frames that an interruption of
// the GPU's timing may have spoiled are dropped unread.
#pragma once

#include <cstdint>

#include "direction/passes.h"
#include "gl/gl_entry_points.h"

constexpr int TIMED_PASSES = PASS_COUNT;  // lamp map, scene, blur, composite, overlay

// Looks the query functions up and makes the queries; false when the context has none.
bool gpu_timers_init(GlLookup lookup);

// Marks the start of the frame's passes, and the end of pass i (0 to TIMED_PASSES - 1).
void gpu_timers_frame_start(uint32_t tag);
void gpu_timers_pass_end(int pass);

// Ends the frame's marks and takes in the frames whose answers have arrived, oldest first.
// True when one was taken in: its times and tag are then the ones below.
bool gpu_timers_frame_end();

// Milliseconds of pass i in the last frame read (0 before any), their sum, and its tag.
double gpu_pass_ms(int pass);
double gpu_frame_ms();
uint32_t gpu_frame_tag();

// The pass hook that ends each pass's query.
PassHook gpu_timers_pass_hook();
