/*
 * Gives the commands helpers that either succeed or throw. Functions that return false with an
 * error text are wrapped so that the text travels in a Failure, and callers need no check of their
 * own. draw_frames plans, draws and reads back one frame at a time, hands it to the caller, then
 * updates the progress line; the commands call start_renderer before it.
 */
#include "tools/export/command_common.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "direction/passes.h"
#include "direction/targets.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"
#include "tools/export/progress.h"

namespace {

// Frames done of total, with the rate and the time left, as progress.h shows it.
void progress(Progress* shown, long done, long total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An average since the start: 50 of 200 frames in 10 s give 5 frames/s and 00:30 left. The
    // zero tests avoid dividing by zero, and minutes run past 59, so 3725 s shows as 62:05.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    char detail[96];
    std::snprintf(detail, sizeof detail, "%ld/%ld  %.2f frames/s  %02d:%02d left", done, total, rate,
                  static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    progress_show(shown, done, total, detail);
}

}  // namespace

// Thrown by value, so unwinding runs the destructors on the way out, such as the one that discards
// an uncommitted OutputFile.
void fail(int code, const std::string& message) { throw Failure{code, message}; }

void print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int written = std::vfprintf(stdout, format, args);
    va_end(args);
    if (written < 0) fail(EXIT_FAILED, output_error("-", errno));
}

FramePlan as_asked(FramePlan plan, const ExportRequest& request) {
    plan.light = request.light;
    plan.scale = request.scale;
    return plan;
}

void start_renderer(int width, int height, StartupTimes* times) {
    std::string error;
    if (!headless_start(width, height, times, &error)) fail(EXIT_FAILED, error);
}

void save_png(const std::string& path, const std::vector<unsigned char>& pixels, int w, int h, int channels) {
    std::string error;
    if (!write_png(path, pixels.data(), w, h, channels, &error)) fail(EXIT_FAILED, error);
}

void draw_frames(const ExportRequest& request, long first, long count, const std::string& label,
                 const std::function<void(long index, const std::vector<unsigned char>& rgb, int width, int height)>& take) {
    const auto start = std::chrono::steady_clock::now();
    Progress shown = progress_on_stderr(label);
    for (long i = 0; i < count; ++i) {
        // The time comes from the frame's place in the whole run, so a part draws the same moments
        // as the full clip: with first 6 at 60 fps, its first frame lies 0.1 s after `from`.
        frame_passes(as_asked(plan_frame(frames_time(request.from, request.fps, first + i)), request),
                     render_targets);
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = read_target(Target::final_frame, 3, &w, &h);
        // The index counts from 0 within this call, even when first is not 0. An exception from
        // take ends the loop.
        take(i, pixels, w, h);
        progress(&shown, i + 1, count, start);
    }
}
