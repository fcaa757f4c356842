// vantorel-export: stills, frame sequences, the timeline, the soundtrack, the atlases,
// benchmarks and the clock probe, from the show's own renderer without a window.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"
#include "direction/configured_size.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "tools/common/clock_probe.h"
#include "tools/export/draw_timing.h"
#include "tools/export/fma_rate.h"
#include "tools/export/headless.h"
#include "tools/common/interrupt.h"
#include "tools/export/light_curve.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"
#include "tools/export/progress.h"
#include "tools/export/request.h"
#include "tools/export/scene_upscale.h"
#include "tools/export/shader_ab.h"
#include "tools/export/soundtrack_made.h"
#include "tools/export/stage_profile.h"
#include "tools/export/video_file.h"
#include "tools/export/video_parts.h"
#include "tools/export/wav_file.h"

namespace {

struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, const std::string& message) { throw Failure{code, message}; }

// Standard output, every write checked: a full disk or a closed pipe is a failure, not a
// short listing.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int written = std::vfprintf(stdout, format, args);
    va_end(args);
    if (written < 0) fail(EXIT_FAILED, output_error("-", errno));
}

// The plan with the light and the scale the request asks for.
FramePlan as_asked(FramePlan plan, const ExportRequest& request) {
    plan.light = request.light;
    plan.scale = request.scale;
    return plan;
}

void start_renderer(int width, int height, StartupTimes* times) {
    std::string error;
    if (!headless_start(width, height, times, &error)) fail(EXIT_FAILED, error);
}

void save_png(const std::string& path, const std::vector<unsigned char>& pixels, int w, int h,
              int channels) {
    std::string error;
    if (!write_png(path, pixels.data(), w, h, channels, &error)) fail(EXIT_FAILED, error);
}

void command_frame(const ExportRequest& request) {
    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    frame_passes(as_asked(still_plan(request.time, request.scene, request.scene_time), request), render_targets);
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = read_target(request.target, 3, &w, &h, request.scale);
    save_png(request.output, pixels, w, h, 3);
}

// Frames done of total, with the rate and the time left, as progress.h shows it.
void progress(Progress* shown, long done, long total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    char detail[96];
    std::snprintf(detail, sizeof detail, "%ld/%ld  %.2f frames/s  %02d:%02d left", done, total, rate,
                  static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    progress_show(shown, done, total, detail);
}

void command_frames(const ExportRequest& request) {
    const std::string& dir = request.output;
    const long total = request.frame_count;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) {
        if (mkdir(dir.c_str(), 0777) != 0) fail(EXIT_FAILED, output_error(dir, errno));
    } else if (!S_ISDIR(info.st_mode)) {
        fail(EXIT_FAILED, dir + ": not a folder");
    }

    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    const auto start = std::chrono::steady_clock::now();
    Progress shown = progress_on_stderr("");
    for (long i = 0; i < total; ++i) {
        frame_passes(as_asked(plan_frame(frames_time(request.from, request.fps, i)), request), render_targets);
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = read_target(Target::final_frame, 3, &w, &h);
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05ld.png", i);
        save_png(dir + name, pixels, w, h, 3);
        progress(&shown, i + 1, total, start);
    }
}

// The whole clip, or with --part K/N the K-th share of its frames, pictures only, with the
// record join reads.
void command_video(const ExportRequest& request) {
    VideoClip clip;
    clip.width = request.width;
    clip.height = request.height;
    clip.fps = request.fps;
    clip.crf = request.crf;
    clip.frames = request.frame_count;
    clip.first_sample = std::lround((request.from - SOUNDTRACK_START) * SOUNDTRACK_RATE);
    long first_frame = 0;
    std::string label;
    if (request.parts != 0) {
        const FrameSpan span = part_span(request.frame_count, request.part, request.parts);
        first_frame = span.first;
        clip.frames = span.count;
        clip.sound = false;
        clip.tags = part_tags({request.part, request.parts, request.width, request.height, request.fps, request.from,
                               request.to, request.crf, span.first, span.count});
        label = "part " + std::to_string(request.part) + "/" + std::to_string(request.parts) + ": ";
    }

    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    VideoFile file;
    std::string error;
    if (!video_open(request.output, clip, &file, &error)) fail(EXIT_FAILED, error);
    const auto start = std::chrono::steady_clock::now();
    Progress shown = progress_on_stderr(label);
    for (long i = 0; i < clip.frames; ++i) {
        frame_passes(as_asked(plan_frame(frames_time(request.from, request.fps, first_frame + i)), request),
                     render_targets);
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = read_target(Target::final_frame, 3, &w, &h);
        if (!video_add_frame(&file, pixels.data(), &error)) fail(EXIT_FAILED, error);
        progress(&shown, i + 1, clip.frames, start);
    }
    if (!video_finish(&file, &error)) fail(EXIT_FAILED, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s%ld frames in %.1f s: render %.1f s, encode and mux %.1f s\n", label.c_str(), clip.frames, seconds,
                 seconds - file.encode_seconds, file.encode_seconds);
}

void command_join(const ExportRequest& request) {
    std::string error;
    if (!video_join(request.inputs, request.output, &error)) fail(EXIT_FAILED, error);
}

void print_timeline_row(float t) {
    const FramePlan plan = plan_frame(t);
    print("%.9g %s %.9g %.9g\n", t, scene_names[plan.scene], plan.scene_time, plan.fade);
}

// The longest line `timeline` reads: a time never needs more, and input without line
// breaks (a device, a binary file) would otherwise grow one line without end.
constexpr size_t TIMELINE_LINE_MAX = 4096;

// One time a line from standard input; blank lines are skipped.
void timeline_from_stdin() {
    std::string text;
    bool more = true;
    while (more) {
        text.clear();
        int c = 0;
        errno = 0;
        while ((c = std::getc(stdin)) != EOF) {
            text += static_cast<char>(c);
            if (c == '\n') break;
            if (text.size() > TIMELINE_LINE_MAX)
                fail(EXIT_USAGE, "standard input: a line longer than " + std::to_string(TIMELINE_LINE_MAX) + " bytes");
        }
        more = c != EOF;
        if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) continue;
        float t = 0;
        if (!parse_time_text(text, &t))
            fail(EXIT_USAGE, "bad time: " + shown_value(text.substr(0, text.find_last_not_of('\n') + 1)));
        print_timeline_row(t);
    }
    const int read_errno = errno;
    if (std::ferror(stdin) != 0)
        fail(EXIT_FAILED, std::string("standard input: ") + std::strerror(read_errno != 0 ? read_errno : EIO));
}

void command_timeline(const ExportRequest& request) {
    if (request.times.empty()) return timeline_from_stdin();
    for (float t : request.times) print_timeline_row(t);
}

void command_audio(const ExportRequest& request) {
    // An output that cannot be written is refused before the soundtrack is made.
    std::string error;
    OutputFile out;
    if (!output_open(request.output, &out, &error)) fail(EXIT_FAILED, error);
    if (!write_wav(&out, soundtrack_made(), SOUNDTRACK_BYTES, SOUNDTRACK_RATE, &error)) fail(EXIT_FAILED, error);
}

void command_atlas(const ExportRequest& request) {
    const unsigned char* pixels = request.atlas == 'a' ? atlas_a_pixels : atlas_b_pixels;
    const std::vector<unsigned char> copy(pixels, pixels + 1024 * 1024 * 4);
    save_png(request.output, copy, 1024, 1024, 4);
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

void command_bench(const ExportRequest& request) {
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

// Reads the demo time against the wall clock on whatever sound device the user's
// environment picks: unlike bench, no driver is forced.
void command_clock(const ExportRequest& request) {
    soundtrack_made();  // the voice plays soundtrack_pcm
    const ClockReport report = clock_probe_run(request.clock_seconds);
    errno = 0;
    if (!clock_report_print(report, stdout)) fail(EXIT_FAILED, output_error("-", errno != 0 ? errno : EIO));
}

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

// Another checkout's scene and blur programs against ours, at the same scene times.
void command_ab(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return shader_ab_run(request.ab, error); },
        [](const std::vector<ShaderAbRow>& rows) { return shader_ab_print(rows, stdout); });
}

// The map light against the exact light, per scene and lamp map size.
void command_light(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return light_curve_run(request.light_curve, error); },
        [](const std::vector<LightCurveRow>& rows) { return light_curve_print(rows, stdout); });
}

// Each scene pass's CPU time split among its stages, from stage-skipping copies.
void command_profile(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return stage_profile_run(request.profile, error); },
        [&](const std::vector<StageProfileRow>& rows) { return stage_profile_print(request.profile, rows, stdout); });
}

// The scene drawn at a scale and scaled up, by the composite and bilinearly, per scene.
void command_upscale(const ExportRequest& request) {
    command_table(
        request, [&](std::string* error) { return upscale_run(request.upscale, error); },
        [&](const std::vector<UpscaleRow>& rows) { return upscale_print(request.upscale, rows, stdout); });
}

void run(const ExportRequest& request) {
    switch (request.command) {
        case Command::usage: break;
        case Command::help:
            errno = 0;
            if (std::fputs(request.help.c_str(), stdout) < 0) fail(EXIT_FAILED, output_error("-", errno));
            break;
        case Command::frame: command_frame(request); break;
        case Command::frames: command_frames(request); break;
        case Command::video: command_video(request); break;
        case Command::join: command_join(request); break;
        case Command::timeline: command_timeline(request); break;
        case Command::audio: command_audio(request); break;
        case Command::atlas: command_atlas(request); break;
        case Command::bench: command_bench(request); break;
        case Command::clock: command_clock(request); break;
        case Command::ab: command_ab(request); break;
        case Command::light: command_light(request); break;
        case Command::profile: command_profile(request); break;
        case Command::upscale: command_upscale(request); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before SDL or any thread starts, so an interrupt always removes what is unfinished.
    interrupt_install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    const ExportRequest request = parse_request(argc, argv, scene_names);
    if (!request.error.empty()) {
        std::fprintf(stderr, "vantorel-export: %s\n", request.error.c_str());
        return EXIT_USAGE;
    }
    if (request.command == Command::usage) {
        std::fputs(REQUEST_USAGE, stderr);
        return EXIT_USAGE;
    }
    int code = 0;
    try {
        run(request);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "vantorel-export: %s\n", failure.message.c_str());
        code = failure.code;
    }
    // The outcome is settled and its file in place: a signal during the teardown (SDL,
    // the codec libraries' finalizers) would report an interrupt over a finished file.
    interrupt_hold();
    SDL_Quit();
    // Buffered output is only known to have arrived once standard output closes cleanly.
    errno = 0;
    if (std::fclose(stdout) != 0 && code == 0) {
        std::fprintf(stderr, "vantorel-export: %s\n", output_error("-", errno != 0 ? errno : EIO).c_str());
        code = EXIT_FAILED;
    }
    return code;
}
