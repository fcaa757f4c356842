// The exporter's command line, read into one record of validated values. Touches no GL,
// SDL, file or stream, so it can be called on any argv in isolation.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "direction/targets.h"
#include "direction/timeline.h"
#include "tools/export/light_curve.h"
#include "tools/export/scene_upscale.h"
#include "tools/export/shader_ab.h"
#include "tools/export/stage_profile.h"

enum class Command { usage, help, frame, frames, video, join, timeline, audio, atlas, bench, clock, ab, light, profile, upscale };

constexpr int EXIT_FAILED = 1;  // the work could not be done
constexpr int EXIT_USAGE = 2;   // bad command, option or value

constexpr long FRAMES_MAX = 10'000'000;  // most frames one `frames` run may write
constexpr double CLOCK_SECONDS_MAX = 3600;

extern const char REQUEST_USAGE[];

struct ExportRequest {
    Command command = Command::usage;  // usage: no command given, print REQUEST_USAGE
    std::string error;                 // one line when the command line is refused (exit 2)
    std::string help;                  // help: the text --help prints

    // Every option's default is in the options' table (request.cpp), which also gives it
    // to --help: the values here are only what a command without that option holds.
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

// The frames from `from` to `to` (not before it) inclusive at fps a second, a thousandth of
// a frame short of the next whole frame still counting as reaching it, so an end time
// printed to nine digits gets its frame; nothing when above FRAMES_MAX.
std::optional<long> frames_count(double from, double to, double fps);

// The frames of a clip from `from` up to `to` (not reaching it) at fps a second, a frame
// within a thousandth of `to` counting as reaching it, so clips of adjacent ranges never
// share a frame; nothing when above FRAMES_MAX.
std::optional<long> clip_frame_count(double from, double to, double fps);

// The frames of part k (from 1) of n of a clip of `frames` frames: split at whole frames,
// the counts differing by at most one.
struct FrameSpan {
    long first = 0, count = 0;
};
FrameSpan part_span(long frames, long k, long n);

// The demo time of frame k, computed in double so late frames do not drift.
float frames_time(double from, double fps, long k);

// A time as the exporter reads one: a number with optional white space around it, taken
// as strtof gives it; false for anything else, an overflow or a value that is not finite.
// The whole of text counts, an embedded NUL included.
bool parse_time_text(const std::string& text, float* value);

// A refused value as a message shows it: quoted, on one line however it was written
// (control bytes become '?'), and cut short after 64 bytes.
std::string shown_value(const std::string& text);
