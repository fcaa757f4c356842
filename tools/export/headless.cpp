#include "tools/export/headless.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "direction/configured_size.h"
#include "direction/targets.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "host/demo_window.h"
#include "host/platform.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool headless_start(int width, int height, StartupTimes* times, std::string* error) {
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

    start = std::chrono::steady_clock::now();
    if (const int missing = gl_entry_points_load(platform_gl_lookup); missing >= 0) {
        *error = std::string("OpenGL function missing: ") + gl_entry_names[missing];
        return false;
    }
    if (!gl_context_suitable()) {
        *error = "no OpenGL 4.4 compatibility context";
        return false;
    }
    times->entry_points_ms = ms_since(start);

    start = std::chrono::steady_clock::now();
    if (ProgramBuildFailure failure; !programs_build(shader_sources, &failure)) {
        const std::string log = failure.log;
        *error = std::string("the ") + program_captions[failure.program] +
                 " program did not build: " + log.substr(0, log.find('\n'));
        return false;
    }
    times->programs_ms = ms_since(start);

    start = std::chrono::steady_clock::now();
    if (!targets_init()) {
        *error = "the scene target cannot be completed at this size";
        return false;
    }
    times->targets_ms = ms_since(start);
    return true;
}
