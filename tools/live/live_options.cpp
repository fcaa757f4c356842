#include "tools/live/live_options.h"

#include <cstdlib>
#include <cstring>

const char* const LIVE_USAGE =
    "usage: vantorel-live [WxH] [--shaders DIR]\n"
    "  WxH            the configured size the show is drawn at (default 1920x1080)\n"
    "  --shaders DIR  the shaders folder to read and watch (default: the shaders folder\n"
    "                 beside the program, else the source tree's)\n";

namespace {

// One side of a size: decimal digits only, 1 to 16384.
bool side(const std::string& text, int* value) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    return *value >= 1 && *value <= 16384;
}

}  // namespace

bool live_options_read(int count, const char* const* words, LiveOptions* options, std::string* error) {
    bool size_seen = false;
    for (int i = 0; i < count; ++i) {
        const std::string word = words[i];
        if (word == "--help" || word == "-h") {
            options->help = true;
        } else if (word == "--shaders" || word.rfind("--shaders=", 0) == 0) {
            const bool joined = word.size() > 9;
            if (!joined && i + 1 == count) {
                *error = "--shaders needs a folder";
                return false;
            }
            options->shaders = joined ? word.substr(10) : std::string(words[++i]);
            if (options->shaders.empty()) {
                *error = "--shaders needs a folder";
                return false;
            }
        } else if (!size_seen && word.find('x') != std::string::npos && word[0] != '-') {
            const size_t x = word.find('x');
            if (!side(word.substr(0, x), &options->width) || !side(word.substr(x + 1), &options->height)) {
                *error = "the size must be WxH, each side 1 to 16384: " + word;
                return false;
            }
            size_seen = true;
        } else {
            *error = "unexpected word: " + word;
            return false;
        }
    }
    return true;
}
