#include "host/show.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/clock.h"
#include "audio/voice.h"
#include "direction/gpu_timers.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "gl/gl_dialect.h"
#include "gl/gl_entry_points.h"
#include "gl/gl_start.h"
#include "gl/programs.h"
#include "host/command_line.h"
#include "host/exit_codes.h"
#include "host/frame_stats.h"
#include "host/platform.h"

ShowProgress show_progress;
Light show_light = Light::exact;
ShowPacing show_pacing;

namespace {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The last frames: when each started and what it was drawn with. A frame's interval is
// known once the next one starts; its GPU time comes a few frames later, tagged with its
// number.
struct FrameRecord {
    double started = 0.;
    int step = 0, shot = 0;
};
constexpr uint32_t FRAME_RECORDS = 16;
struct FrameRecords {
    FrameRecord record[FRAME_RECORDS];
    uint32_t count = 0;  // frames started
    FrameRecord& operator[](uint32_t frame) { return record[frame % FRAME_RECORDS]; }
};
FrameRecords frames;

// VANTOREL_PACE_TRACE set: each change of step on stderr, with the frame it follows.
bool pace_trace = false;

void trace_change(int from, int to, const PaceSample& sample) {
    if (!pace_trace || from == to) return;
    const PaceStep step = pace_step(to);
    std::fprintf(stderr, "vantorel: frame %llu, %.1f ms measured: %s light, scale %.2f\n",
                 static_cast<unsigned long long>(frame_stats.frames), sample.ms,
                 step.light == Light::map ? "map" : "exact", static_cast<double>(step.scale));
}

void pace_take(const PaceSample& sample) {
    const int from = show_pacing.pace.step;
    trace_change(from, pace_frame(&show_pacing.pace, sample), sample);
}

// A frame's time for the pace keeper from its GPU time: no more than its interval, which
// holds all of its work. (Software renderers' timer queries can count more than the frame
// took, and a first query may hold no time at all.)
void pace_take_gpu_time(uint32_t frame, double gpu_ms, double now) {
    if (frames.count - frame >= FRAME_RECORDS - 1) return;  // too old to be known
    const double interval_ms = (frames[frame + 1].started - frames[frame].started) * 1e3;
    pace_take({frames[frame].step, frames[frame].shot, std::min(gpu_ms, interval_ms), now});
}

// The pace keeper from scratch, once the GL is up (the timers need the context).
void pacing_start() {
    frames = FrameRecords{};
    const bool timers = gpu_timers_init(platform_gl_lookup);
    const double interval = show_pacing.budget_ms > 0. ? show_pacing.budget_ms : platform_display_interval_ms();
    show_pacing.pace = pace_start(interval, timers ? FrameTimeSource::gpu : FrameTimeSource::interval);
}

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

double frame_budget_from_environment() {
    const char* text = std::getenv("VANTOREL_FRAME_BUDGET_MS");
    if (text == nullptr) return 0.;
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(ms) && ms > 0. ? ms : 0.;
}

FramePlan show_plan(float t) {
    // The timeline is asked once; the passes draw what it planned.
    FramePlan plan = plan_frame(t);
    if (!show_pacing.paced) {
        plan.light = show_light;
        return plan;
    }
    const PaceStep step = pace_step(show_pacing.pace.step);
    plan.light = step.light;
    plan.scale = step.scale;
    return plan;
}

void frame_draw(float t) {
    const FramePlan plan = show_plan(t);
    const double now = steady_seconds();
    const uint32_t frame = frames.count++;
    const double interval_ms = frame == 0 ? -1. : (now - frames[frame - 1].started) * 1e3;
    frame_stats_add(plan, interval_ms);
    FramePace& pace = show_pacing.pace;
    // Without GPU times the interval that ends here is the last frame's time.
    if (show_pacing.paced && frame > 0 && pace.source == FrameTimeSource::interval)
        pace_take({frames[frame - 1].step, frames[frame - 1].shot, interval_ms, now});
    frames[frame] = {now, pace.step, cut_count(t)};

    if (show_pacing.paced && pace.source == FrameTimeSource::gpu) {
        gpu_timers_frame_start(frame);
        frame_passes(plan, render_targets, gpu_timers_pass_hook());
        if (gpu_timers_frame_end()) pace_take_gpu_time(gpu_frame_tag(), gpu_frame_ms(), now);
    } else {
        frame_passes(plan, render_targets);
    }
    platform_present();
}

void show_report(std::FILE* out) {
    std::fprintf(out, "%s\n", frame_stats_line().c_str());
    std::fflush(out);
}

void show_begin(const char* command_line) {
    demo_window.instance = platform_instance();
    demo_window.full_screen = 0;
    std::string command_line_text = command_line;
    const ShowOptions options = options_from_command_line(&command_line_text);
    configured_size = size_from_command_line(command_line_text.c_str());
    show_pacing.paced = !options.exact;
    show_pacing.budget_ms = frame_budget_from_environment();
    pace_trace = std::getenv("VANTOREL_PACE_TRACE") != nullptr;
    frame_stats_reset();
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
    pacing_start();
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
    show_report(stderr);
    return EXIT_OK;
}
