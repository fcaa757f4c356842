// Video and parts: a clip with its sound, a part of one, and the parts joined.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/soundtrack.h"
#include "tools/export/command_common.h"
#include "tools/export/commands.h"
#include "tools/export/video_file.h"
#include "tools/export/video_parts.h"

// The whole clip, or with --part K/N the K-th share of its frames, pictures only, with the
// record join reads.
void run_video(const ExportRequest& request) {
    VideoClip clip;
    clip.width = request.width;
    clip.height = request.height;
    clip.fps = request.fps;
    clip.crf = request.crf;
    clip.frames = request.frame_count;
    // The clip's start as a sample index, rounded to the nearest: half a second after
    // SOUNDTRACK_START gives half of SOUNDTRACK_RATE.
    clip.first_sample = std::lround((request.from - SOUNDTRACK_START) * SOUNDTRACK_RATE);
    long first_frame = 0;
    std::string label;
    if (request.parts != 0) {
        // Ten frames in three parts start at 0, 3 and 6, so part 3 gets first 6 and count 4.
        const FrameSpan span = part_span(request.frame_count, request.part, request.parts);
        first_frame = span.first;
        clip.frames = span.count;
        clip.sound = false;
        clip.tags = part_tags({request.part, request.parts, request.width, request.height, request.fps, request.from,
                               request.to, request.crf, span.first, span.count});
        label = "part " + std::to_string(request.part) + "/" + std::to_string(request.parts) + ": ";
    }

    StartupTimes times;
    // Comes before video_open, so a renderer that cannot start ends the command before any output
    // is opened.
    start_renderer(request.width, request.height, &times);
    VideoFile file;
    std::string error;
    if (!video_open(request.output, clip, &file, &error)) fail(EXIT_FAILED, error);
    const auto start = std::chrono::steady_clock::now();
    // The index goes unused: pictures arrive in frame order, and first_frame alone shifts a part
    // to its place in the clip. A failure in the callback leaves draw_frames as an exception.
    draw_frames(request, first_frame, clip.frames, label, [&](long, const std::vector<unsigned char>& pixels, int, int) {
        if (!video_add_frame(&file, pixels.data(), &error)) fail(EXIT_FAILED, error);
    });
    if (!video_finish(&file, &error)) fail(EXIT_FAILED, error);
    // Taken after video_finish, so finishing counts in the total. Render time is what
    // encode_seconds leaves of it, 6.5 s for 10 s in all and 3.5 s encoding, and so includes
    // reading pictures back and showing progress.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s%ld frames in %.1f s: render %.1f s, encode and mux %.1f s\n", label.c_str(), clip.frames,
                 seconds, seconds - file.encode_seconds, file.encode_seconds);
}

void run_join(const ExportRequest& request) {
    std::string error;
    if (!video_join(request.inputs, request.output, &error)) fail(EXIT_FAILED, error);
}
