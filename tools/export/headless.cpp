/*
 * Brings the renderer up in a fixed order: an offscreen window, then the GL entry points and
 * shader programs through gl_start, then the render targets. The first step to fail writes its
 * message to error and ends the start-up. The time each step took goes into times, in
 * milliseconds.
 */
#include "tools/export/headless.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "direction/configured_size.h"
#include "direction/targets.h"
#include "gl/gl_start.h"
#include "gl/programs.h"
#include "host/demo_window.h"
#include "host/platform.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool headless_start(int width, int height, StartupTimes* times, std::string* error) {
    // SDL reads this variable when its video starts, so it is set before window_init; the 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    configured_size = ConfiguredSize{width, height};
    demo_window.full_screen = 0;

    auto start = std::chrono::steady_clock::now();
    if (!window_init(&demo_window)) {
        *error = std::string("cannot open an offscreen OpenGL window: ") + SDL_GetError();
        window_close(&demo_window);
        return false;
    }
    times->window_ms = ms_since(start);

    GlStartTimes gl_times;
    GlStartFailure failure;
    const bool started = gl_start(platform_gl_lookup, shader_sources, &failure, &gl_times);
    // Copied before the failure check, so the caller gets gl_start's times even when it fails.
    times->entry_points_ms = gl_times.entry_points_ms;
    times->programs_ms = gl_times.programs_ms;
    if (!started) {
        if (failure.step == GlStartStep::entry_points) {
            *error = std::string("OpenGL function missing: ") + failure.missing_entry_point;
        } else if (failure.step == GlStartStep::programs) {
            // The message takes only the first line of the log; without a newline, find returns
            // npos and substr keeps the whole text.
            const std::string log = failure.program.log.substr(0, PROGRAM_LOG_SHOWN);
            *error = std::string("the ") + program_captions[failure.program.program] +
                     " program did not build: " + log.substr(0, log.find('\n'));
        } else {
            *error = "no OpenGL 4.4 compatibility context";  // the exporter's wording of it
        }
        return false;
    }

    start = std::chrono::steady_clock::now();
    if (!targets_init()) {
        *error = "the scene target cannot be completed at this size";
        return false;
    }
    times->targets_ms = ms_since(start);
    return true;
}
