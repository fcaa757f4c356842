// The live view's command line: vantorel-live [WxH] [--shaders DIR] [--help].
#pragma once

#include <string>

struct LiveOptions {
    int width = 1920, height = 1080;
    std::string shaders;  // empty: the folder beside the program, else the source tree's
    bool help = false;
};

// Reads the words after the program's name with CLI11, as the exporter reads its own.
// False with error set (one line) on a word it does not take, a size that is not WxH with
// both sides 1 to 16384, or --shaders without a folder.
bool live_options_read(int count, const char* const* words, LiveOptions* options, std::string* error);

// What --help prints, and a refusal after its line.
std::string live_usage();
