// The exporter's command line, read into one record of validated values. Touches no GL,
// SDL, file or stream, so it can be called on any argv in isolation.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "direction/targets.h"
#include "direction/timeline.h"
#include "tools/export/clip_frames.h"
#include "tools/export/light_curve.h"
#include "tools/export/scene_upscale.h"
#include "tools/export/shader_ab.h"
#include "tools/export/stage_profile.h"

enum class Command { usage, help, frame, frames, video, join, timeline, audio, atlas, bench, clock, ab, light, profile, upscale };

constexpr int EXIT_FAILED = 1;  // the work could not be done
constexpr int EXIT_USAGE = 2;   // bad command, option or value

constexpr double CLOCK_SECONDS_MAX = 3600;

// The usage printed when no command is given: each command's line from the command table.
std::string request_usage();

struct ExportRequest {
    Command command = Command::usage;  // usage: no command given, print request_usage()
    std::string error;                 // one line when the command line is refused (exit 2)
    std::string help;                  // help: the text --help prints

    // Every option's default is where the option is added (request_options.cpp), which
    // also gives it to --help: the values here are only what a command without that
    // option holds.
    std::string output;  // -o: a file, "-" for standard output, or the folder of `frames`
    int width = 0, height = 0;
    Light light = Light::exact;  // frame, frames, video and bench
    float scale = 1;             // frame, frames and video: the scene drawn at this scale of the size

    // frame
    float time = 0;
    Target target = Target::final_frame;
    int scene = -1;  // --scene as an index into the scene names, -1 for the timeline's choice
    float scene_time = 0;

    // frames and video: frame k at frames_time(from, fps, k) for k below frame_count
    double from = 0, to = 0, fps = 0;
    long frame_count = 0;
    int crf = 0;     // video: x264's constant rate factor, 0 (lossless) to 51
    long part = 0;   // video --part K/N: K, from 1
    long parts = 0;  // N, or 0 for the whole clip
    std::vector<std::string> inputs;  // join: the parts

    std::vector<float> times;  // timeline: empty means one a line from standard input
    char atlas = 'a';
    long bench_frames = 0;
    double clock_seconds = 0;
    ShaderAbRequest ab;  // its size is width and height above
    LightCurveRequest light_curve;  // likewise
    StageProfileRequest profile;  // likewise
    UpscaleRequest upscale;  // likewise

    bool operator==(const ExportRequest&) const = default;
};

// Reads argv[1] on (argv[0] is the program). scene_names are the names --scene accepts.
ExportRequest parse_request(int argc, const char* const* argv, std::span<const char* const> scene_names);

// A time as the exporter reads one: a number with optional white space around it, as
// CLI11 reads a float; false for anything else, an overflow or a value that is not
// finite. The whole of text counts, an embedded NUL included.
bool parse_time_text(const std::string& text, float* value);

// A refused value as a message shows it: quoted, on one line however it was written
// (control bytes become '?'), and cut short after 64 bytes.
std::string shown_value(const std::string& text);

// A refusal of the command line, thrown by the option checks and caught by parse_request.
struct RequestRefusal {
    std::string message;
};
[[noreturn]] void refuse(const std::string& message);
