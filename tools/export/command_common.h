// What the commands share: failing with an exit code, checked writes to standard output,
// the renderer's start, saved pictures, and the loop that draws a run of frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "direction/timeline.h"
#include "tools/export/headless.h"
#include "tools/export/request.h"

// A command that could not do its work: main prints the message and exits with code.
struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, const std::string& message);

// Standard output, every write checked: a full disk or a closed pipe is a failure, not a
// short listing.
[[gnu::format(printf, 1, 2)]] void print(const char* format, ...);

// The plan with the light and the scale the request asks for.
FramePlan as_asked(FramePlan plan, const ExportRequest& request);

void start_renderer(int width, int height, StartupTimes* times);

void save_png(const std::string& path, const std::vector<unsigned char>& pixels, int w, int h, int channels);

// Draws frames first to first + count - 1 of the request's run (frames_time from its
// `from` at its fps) and hands each final picture, RGB, to take with its index in the
// run; a progress line on standard error after each, after label.
void draw_frames(const ExportRequest& request, long first, long count, const std::string& label,
                 const std::function<void(long index, const std::vector<unsigned char>& rgb, int width, int height)>& take);
