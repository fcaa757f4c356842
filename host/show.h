// The whole life of a run: command line, prompt, start-up, frame loop, shut-down.
#pragma once

#include <cstdint>

// What the frame loop has done so far: read by tools and tests after a run.
struct ShowProgress {
    uint64_t frames_drawn = 0;
    float last_demo_time = 0.f;
};

extern ShowProgress show_progress;

// command_line is the text after the program's own name. Returns the process exit code.
int run_show(const char* command_line);

// The four passes for demo time t, then the swap: one frame of the loop.
void frame_draw(float t);
