// What the exporter checks once every option is read: what concerns more than one.
#include <cstring>
#include <string>

#include "tools/export/commands.h"

namespace {

constexpr size_t TIME_LIST_MAX = 1000;
constexpr size_t FACE_LIST_MAX = 100;

bool ends_with(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A clip's output: a file (its index is written last), .mp4 or .mkv.
void check_clip_output(const std::string& output, const char* command) {
    if (output == "-") refuse(std::string(command) + " needs a file, not standard output: its index is written last");
    if (!ends_with(output, ".mp4") && !ends_with(output, ".mkv"))
        refuse(std::string(command) + " writes .mp4 or .mkv, not " + shown_value(output));
}

}  // namespace

void check_frame(ExportRequest* request) {
    if (request->target == Target::glow && (request->width < 4 || request->height < 4))
        refuse("the glow target of this size is empty");
}

void check_frames(ExportRequest* request) {
    if (request->output == "-") refuse("frames writes into a folder, not to standard output");
    if (!(request->fps > 0)) refuse("the frame rate must be above 0");
    if (request->to < request->from) refuse("--to lies before --from");
    const std::optional<long> count = frames_count(request->from, request->to, request->fps);
    if (!count) refuse("more than 10000000 frames");
    request->frame_count = *count;
}

void check_video(ExportRequest* request) {
    check_clip_output(request->output, "video");
    if (request->parts != 0 && !ends_with(request->output, ".mkv"))
        refuse("a part is written as .mkv, not " + shown_value(request->output));
    // 4:2:0 keeps one colour sample per two by two pixels.
    if (request->width % 2 != 0 || request->height % 2 != 0)
        refuse("video needs an even width and height, not " + std::to_string(request->width) + "x" +
               std::to_string(request->height));
    // Frame times are floats and timestamps whole numbers: a rate beyond 1000 gains nothing.
    if (!(request->fps > 0) || request->fps > 1000) refuse("the frame rate must be above 0 and at most 1000");
    if (!(request->to > request->from)) refuse("--to must lie after --from");
    const std::optional<long> count = clip_frame_count(request->from, request->to, request->fps);
    if (!count) refuse("more than 10000000 frames");
    request->frame_count = *count;
    if (request->parts > request->frame_count)
        refuse("the clip has " + std::to_string(request->frame_count) + " frames, fewer than " +
               std::to_string(request->parts) + " parts");
}

void check_join(ExportRequest* request) { check_clip_output(request->output, "join"); }

// The figures read lists of a bounded length, and those that draw take the request's size.
void check_figure(ExportRequest* request) {
    if (request->ab.times.size() > TIME_LIST_MAX || request->profile.times.size() > TIME_LIST_MAX)
        refuse("more than 1000 times");
    if (request->light_curve.faces.size() > FACE_LIST_MAX) refuse("more than 100 face sizes");
    const auto size = [request](int* width, int* height) {
        *width = request->width;
        *height = request->height;
    };
    if (request->command == Command::ab) size(&request->ab.width, &request->ab.height);
    if (request->command == Command::profile) size(&request->profile.width, &request->profile.height);
    if (request->command == Command::upscale) size(&request->upscale.width, &request->upscale.height);
}
