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

// The start-up steps after window_init that the exporter shares with the show. Each
// reports its own failure (message and stderr) and returns its exit code, or 0.
int gl_load_entry_points();  // the entry points, and the context's version and profile
int gl_build_programs();
