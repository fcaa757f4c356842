#include "host/show.h"

#include <cstdio>
#include <string>

#include "audio/clock.h"
#include "audio/voice.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/gl_start.h"
#include "gl/programs.h"
#include "host/command_line.h"
#include "host/exit_codes.h"
#include "host/platform.h"

ShowProgress show_progress;
Light show_light = Light::exact;

namespace {

// Said on the console once the context is known good, before the programs build (long,
// in software): the show may stutter at this size.
bool warn_of_software_renderer() {
    if (const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        gl_renderer_is_software(renderer)) {
        const ConfiguredSize smaller = smaller_size_to_try(configured_size);
        if (smaller.width > 0)
            std::fprintf(stderr,
                         "vantorel: OpenGL draws in software here (%s); the show may stutter at "
                         "this size, try a smaller one such as: vantorel %dx%d\n",
                         renderer, static_cast<int>(smaller.width), static_cast<int>(smaller.height));
        else
            std::fprintf(stderr, "vantorel: OpenGL draws in software here (%s); the show may stutter\n",
                         renderer);
        std::fflush(stderr);
    }
    return true;
}

// Shows a failed GL start-up in a message box and gives its exit code.
int report_gl_start(const GlStartFailure& failure) {
    if (failure.step == GlStartStep::programs) {
        const std::string log = failure.program.log.substr(0, PROGRAM_LOG_SHOWN);
        platform_message(demo_window.window, log.c_str(), program_captions[failure.program.program],
                         MessageIcon::none);
        return EXIT_PROGRAM;
    }
    const std::string text = failure.step == GlStartStep::entry_points
                                 ? std::string("OpenGL function missing: ") + failure.missing_entry_point
                                 : std::string(GL_CONTEXT_REQUIREMENT);
    platform_message(nullptr, text.c_str(), "error", MessageIcon::warning);
    return EXIT_GL_ENTRY;
}

}  // namespace

void frame_draw(float t) {
    // The timeline is asked once; the passes draw what it planned.
    FramePlan plan = plan_frame(t);
    plan.light = show_light;
    frame_passes(plan, render_targets);
    platform_present();
}

void show_begin(const char* command_line) {
    demo_window.instance = platform_instance();
    demo_window.full_screen = 0;
    const std::string command_line_text = command_line;
    configured_size = size_from_command_line(command_line_text.c_str());
}

int show_start_gl() {
    if (GlStartFailure failure; !gl_start(platform_gl_lookup, shader_sources, &failure, nullptr,
                                          warn_of_software_renderer))
        return report_gl_start(failure);
    if (!targets_init()) {
        window_close(&demo_window);
        platform_message(nullptr, "GL Framebuffer", "error", MessageIcon::warning);
        return EXIT_FRAMEBUFFER;
    }
    return EXIT_OK;
}

int show_start(bool full_screen) {
    demo_window.full_screen = full_screen ? 1 : 0;
    if (!window_init(&demo_window)) {
        window_close(&demo_window);
        platform_message(nullptr, "window_init()!", "error", MessageIcon::warning);
        return EXIT_WINDOW;
    }

    // From here the soundtrack plays and the demo time runs while start-up goes on.
    soundtrack_start();
    return show_start_gl();
}

bool show_frame() {
    const bool quit = platform_drain_messages();
    return show_frame_at(demo_time()) && !quit;
}

bool show_frame_at(float t) {
    frame_draw(t);
    show_progress.frames_drawn += 1;
    show_progress.last_demo_time = t;
    return t <= DEMO_END_TIME;
}

void show_end() { window_close(&demo_window); }

int run_show(const char* command_line) {
    platform_catch_quit_signals();
    show_begin(command_line);
    const bool full_screen = platform_ask_yes_no("Full screen?", "Vantorel by Kestrane");
    // A quit signal while the prompt was up ends the run before anything opens.
    if (platform_drain_messages()) return EXIT_OK;
    if (const int failed = show_start(full_screen); failed != EXIT_OK) return failed;
    while (show_frame()) {
    }
    show_end();
    return EXIT_OK;
}
