// The whole life of a run: command line, prompt, start-up, frame loop, shut-down.
#pragma once

#include <cstdint>
#include <cstdio>

#include "direction/frame_pace.h"
#include "direction/timeline.h"

// What the frame loop has done so far: read by tools and tests after a run.
struct ShowProgress {
    uint64_t frames_drawn = 0;
    float last_demo_time = 0.f;
};

extern ShowProgress show_progress;

// The lamp's light the show's frames are drawn with when it keeps the exact path: the exact
// light, unless the web page's test mode asks for the map light (?light=map).
extern Light show_light;

// How the show holds its frame rate. Paced, a pace keeper (frame_pace.h) chooses the light
// and the scale of the scene from the measured frame times: GPU times where the context has
// timer queries, else the intervals between frames. Unpaced (--exact, tools and checks that
// start the GL themselves), every frame is drawn at the full size with show_light.
struct ShowPacing {
    bool paced = false;
    // The time a frame should fit: the display's frame interval, or a budget that replaces
    // it (VANTOREL_FRAME_BUDGET_MS, the page's ?budget=MS); 0 until start-up asks.
    double budget_ms = 0.;
    FramePace pace;
};

extern ShowPacing show_pacing;

// The frame budget in milliseconds from VANTOREL_FRAME_BUDGET_MS; 0 when it is unset or not
// a positive number.
double frame_budget_from_environment();

// The run in four steps, so that a platform without a blocking loop (the web) can drive
// them from its own callbacks; run_show runs them in sequence on the desktops.
//
// show_begin: reads the options and the configured size from the command-line text (the
// text after the program's own name), and the frame budget from the environment; the run
// is paced unless --exact was given. show_start: the window (full screen or not), the soundtrack, the
// entry points, the programs and the targets; returns the exit code of a failure (already
// reported, the window already closed where the design closes it) or EXIT_OK.
// show_frame: one pass of the frame loop (messages, demo time, the frame, the swap);
// false once the run is to end. show_end: closes the window.
void show_begin(const char* command_line);
int show_start(bool full_screen);
bool show_frame();
void show_end();

// The frame of show_frame at demo time t, without the messages: the frame, the swap, the
// progress. False when t is past the end. For checks that feed the frame loop their own times.
bool show_frame_at(float t);

// The GL part of show_start, in a window whose context is current: entry points, programs,
// targets. Reports a failure and returns its exit code, or EXIT_OK.
int show_start_gl();

// The whole run: begin, the full-screen prompt, start, frames until the end, end.
// command_line is the text after the program's own name. Returns the process exit code.
int run_show(const char* command_line);

// The four passes for demo time t, then the swap: one frame of the loop.
void frame_draw(float t);

// The plan of the frame at demo time t: the timeline's, with the light and scale of the pace
// keeper's step when paced, else show_light at the full size.
FramePlan show_plan(float t);

// The end-of-run line (frame_stats_line) on out: stderr on the desktops, the web console's
// plain messages (stdout) in the page.
void show_report(std::FILE* out);
