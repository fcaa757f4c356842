// Each command's options, added to its CLI11 parser and read straight into the request:
// CLI11 converts each value and its validators refuse what is out of range. An option with
// a default reads that default as if it were given, so --help states what is used.
#pragma once

#include <span>
#include <string>

#include "tools/export/request.h"

namespace CLI {
class App;
}

// What the options read into.
struct OptionTarget {
    ExportRequest* request;
    std::span<const char* const> scene_names;
};

void frame_options(CLI::App& app, OptionTarget& target);
void frames_options(CLI::App& app, OptionTarget& target);
void video_options(CLI::App& app, OptionTarget& target);
void join_options(CLI::App& app, OptionTarget& target);
void timeline_options(CLI::App& app, OptionTarget& target);
void audio_options(CLI::App& app, OptionTarget& target);
void atlas_options(CLI::App& app, OptionTarget& target);
void bench_options(CLI::App& app, OptionTarget& target);
void clock_options(CLI::App& app, OptionTarget& target);
void ab_options(CLI::App& app, OptionTarget& target);
void light_options(CLI::App& app, OptionTarget& target);
void profile_options(CLI::App& app, OptionTarget& target);
void upscale_options(CLI::App& app, OptionTarget& target);
