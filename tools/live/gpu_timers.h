// Each pass's GPU time from GL elapsed-time queries. A frame's queries are read a few frames
// later, once the GPU has answered, so the view never waits for them.
#pragma once

#include "direction/passes.h"

constexpr int TIMED_PASSES = PASS_COUNT;  // lamp map, scene, blur, composite, overlay

// Makes the queries; false when the context has no timer queries.
bool gpu_timers_init();

// Marks the start of the frame's passes, and the end of pass i (0 to TIMED_PASSES - 1).
void gpu_timers_frame_start();
void gpu_timers_pass_end(int pass);

// Ends the frame's marks and takes in the oldest frame whose answers have arrived.
void gpu_timers_frame_end();

// Milliseconds of pass i in the last frame read (0 before any).
double gpu_pass_ms(int pass);
