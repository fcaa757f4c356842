// The exporter's commands in one table: the parser, the usage, --help and main all read it.
#pragma once

#include <span>

#include "tools/export/request.h"

namespace CLI {
class App;
}
struct OptionTarget;

struct ExportCommand {
    const char* name;
    Command command;
    const char* summary;   // its line in --help
    const char* synopsis;  // its lines in the usage, after "vantorel-export NAME "
    void (*options)(CLI::App& app, OptionTarget& target);  // request_options.h
    void (*check)(ExportRequest* request);  // what concerns more than one option, or none
    void (*run)(const ExportRequest& request);
};

std::span<const ExportCommand> export_commands();

// The row of a command (never usage or help).
const ExportCommand& export_command(Command command);

// Checks across options (request_checks.cpp): each refuses with a RequestRefusal.
void check_frame(ExportRequest* request);
void check_frames(ExportRequest* request);
void check_video(ExportRequest* request);
void check_join(ExportRequest* request);
void check_figure(ExportRequest* request);

// The commands, by family: stills.cpp, clips.cpp, sound.cpp and figures.cpp.
void run_frame(const ExportRequest& request);
void run_frames(const ExportRequest& request);
void run_timeline(const ExportRequest& request);
void run_atlas(const ExportRequest& request);
void run_video(const ExportRequest& request);
void run_join(const ExportRequest& request);
void run_audio(const ExportRequest& request);
void run_clock(const ExportRequest& request);
void run_bench(const ExportRequest& request);
void run_ab(const ExportRequest& request);
void run_light(const ExportRequest& request);
void run_profile(const ExportRequest& request);
void run_upscale(const ExportRequest& request);
