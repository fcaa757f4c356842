// Figures: timings of the passes, and comparisons of shaders, lights and upscales, each
// printed as a table.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/clock.h"
#include "audio/voice.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "tools/export/command_common.h"
#include "tools/export/commands.h"
#include "tools/export/draw_timing.h"
#include "tools/export/fma_rate.h"
#include "tools/export/light_curve.h"
#include "tools/common/output_file.h"
#include "tools/export/scene_upscale.h"
#include "tools/export/shader_ab.h"
#include "tools/export/stage_profile.h"

namespace {

// A command that draws at the request's size and prints a table: run(&error) gives its rows
// (none on a failure, with error set), print_rows(rows) writes them to standard output.
template <typename Run, typename Print>
void command_table(const ExportRequest& request, Run run, Print print_rows) {
    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    std::string error;
    const auto rows = run(&error);
    if (rows.empty()) fail(EXIT_FAILED, error);
    errno = 0;
    if (!print_rows(rows)) fail(EXIT_FAILED, output_error("-", errno != 0 ? errno : EIO));
}

// Each pass's wall time, the GL finished after it: taken by the pass sequence's hook.
struct PassTimes {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double ms[PASS_COUNT] = {};

    static void after(Pass pass, void* context) {
        PassTimes& times = *static_cast<PassTimes*>(context);
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        times.ms[static_cast<int>(pass)] = std::chrono::duration<double, std::milli>(now - times.last).count();
        times.last = now;
    }
    PassHook hook() { return {after, this}; }
    double total() const {
        double sum = 0;
        for (const double pass_ms : ms) sum += pass_ms;
        return sum;
    }
};

}  // namespace

void run_bench(const ExportRequest& request) {
    const long frames = request.bench_frames;
    // The audio start is timed on a device that needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    // The voice plays the soundtrack's block unmade (silence): the start is what is timed.
    auto start = std::chrono::steady_clock::now();
    soundtrack_start();
    const double audio_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    print("size %dx%d, %ld frames a scene\n", request.width, request.height, frames);
    print("start-up: window %.2f ms, audio start %.2f ms, entry points %.2f ms, "
          "program build %.2f ms, targets %.2f ms\n",
          times.window_ms, audio_ms, times.entry_points_ms, times.programs_ms, times.targets_ms);

    // The renderer's multiply-add rate, to give each scene pass's time as work.
    const FmaRate rate = fma_rate_measure(request.width, request.height, static_cast<int>(std::min(frames, 1000L)));
    print("fma rate: %.2f GFMA/s (", rate.best() * 1e-9);
    for (int c = 0; c < FMA_CHAIN_KINDS; ++c) print("%d chains %.2f, ", FMA_CHAIN_COUNTS[c], rate.rate[c] * 1e-9);
    print("%.0f multiply-adds a pixel)\n", rate.per_pixel);

    print("light %s\n", request.light == Light::map ? "map" : "exact");
    print("%-30s %12s %10s %10s %10s %10s %10s %10s %11s\n", "scene", "first frame", "lamp map", "scene", "blur",
          "composite", "overlay", "frame", "scene GFMA");
    for (int s = 0; s < SCENE_COUNT; ++s) {
        // The middle of the first stretch of the show in which the timeline shows the scene.
        const float t = scene_first_shown(static_cast<Scene>(s), demo_time_from_frames(0), DEMO_END_TIME);
        if (t < 0.f) {
            print("%-30s not shown by the timeline\n", scene_names[s]);
            continue;
        }
        FramePlan plan = plan_frame(t);
        plan.light = request.light;
        glFinish();
        PassTimes first;
        frame_passes(plan, render_targets, first.hook());
        std::vector<double> pass_ms[PASS_COUNT], frame_ms;
        for (long i = 0; i < frames; ++i) {
            PassTimes times;
            frame_passes(plan, render_targets, times.hook());
            for (int p = 0; p < PASS_COUNT; ++p) pass_ms[p].push_back(times.ms[p]);
            frame_ms.push_back(times.total());
        }
        // The scene's work: its pass, and the lamp map's under the map light.
        const double lamp_map_ms = median_of(pass_ms[static_cast<int>(Pass::lamp_map)]);
        const double scene_ms = median_of(pass_ms[static_cast<int>(Pass::scene)]);
        print("%-30s %9.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %11.3f\n", scene_names[s],
              first.total(), lamp_map_ms, scene_ms, median_of(pass_ms[static_cast<int>(Pass::blur)]),
              median_of(pass_ms[static_cast<int>(Pass::composite)]), median_of(pass_ms[static_cast<int>(Pass::overlay)]),
              median_of(frame_ms), (lamp_map_ms + scene_ms) * 1e-3 * rate.best() * 1e-9);
    }
}

// Another checkout's scene and blur programs against ours, at the same scene times.
void run_ab(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return shader_ab_run(request.ab, error); },
        [](const std::vector<ShaderAbRow>& rows) { return shader_ab_print(rows, stdout); });
}

// The map light against the exact light, per scene and lamp map size.
void run_light(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return light_curve_run(request.light_curve, error); },
        [](const std::vector<LightCurveRow>& rows) { return light_curve_print(rows, stdout); });
}

// Each scene pass's CPU time split among its stages, from stage-skipping copies.
void run_profile(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return stage_profile_run(request.profile, error); },
        [&](const std::vector<StageProfileRow>& rows) { return stage_profile_print(request.profile, rows, stdout); });
}

// The scene drawn at a scale and scaled up, by the composite and bilinearly, per scene.
void run_upscale(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return upscale_run(request.upscale, error); },
        [&](const std::vector<UpscaleRow>& rows) { return upscale_print(request.upscale, rows, stdout); });
}

