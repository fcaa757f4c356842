// Stills and frames: one picture at a demo time, a numbered run of them, the text atlases,
// and the timeline's reading of each demo time.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/atlas/regions.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "tools/export/command_common.h"
#include "tools/export/commands.h"
#include "tools/common/output_file.h"

namespace {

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

}  // namespace

void run_frame(const ExportRequest& request) {
    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    frame_passes(as_asked(still_plan(request.time, request.scene, request.scene_time), request), render_targets);
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = read_target(request.target, 3, &w, &h, request.scale);
    save_png(request.output, pixels, w, h, 3);
}

void run_frames(const ExportRequest& request) {
    const std::string& dir = request.output;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) {
        if (mkdir(dir.c_str(), 0777) != 0) fail(EXIT_FAILED, output_error(dir, errno));
    } else if (!S_ISDIR(info.st_mode)) {
        fail(EXIT_FAILED, dir + ": not a folder");
    }

    StartupTimes times;
    start_renderer(request.width, request.height, &times);
    draw_frames(request, 0, request.frame_count, "", [&](long i, const std::vector<unsigned char>& pixels, int w, int h) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05ld.png", i);
        save_png(dir + name, pixels, w, h, 3);
    });
}

void run_timeline(const ExportRequest& request) {
    if (request.times.empty()) return timeline_from_stdin();
    for (float t : request.times) print_timeline_row(t);
}

void run_atlas(const ExportRequest& request) {
    const unsigned char* pixels = request.atlas == 'a' ? atlas_a_pixels : atlas_b_pixels;
    const std::vector<unsigned char> copy(pixels, pixels + ATLAS_SIZE * ATLAS_SIZE * 4);
    save_png(request.output, copy, ATLAS_SIZE, ATLAS_SIZE, 4);
}
