/*
 * Reads the command line with CLI11 in two stages. LiveParser ties the help flag and the shaders
 * folder straight to the caller's LiveOptions but keeps the size as text. Once the parse has
 * passed, live_options_read turns that text into width and height. The usage text comes from the
 * same parser, so it lists the options that are really read.
 */
#include "tools/live/live_options.h"

#include <algorithm>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "direction/configured_size.h"

namespace {

// The parser, reading into options: the configured size as a word, the shaders folder.
struct LiveParser {
    CLI::App app{"Shows the show in a window, its time held, looped and jogged from a panel, its shaders "
                 "reloaded as they are saved.",
                 "vantorel-live"};
    // The WxH option writes here by reference, so the parser object must outlive the parse. It
    // stays empty when no size is given.
    std::string size_text;

    explicit LiveParser(LiveOptions* options) {
        // Help is a flag of our own: a stray word next to it is refused like any other.
        app.set_help_flag();
        app.add_flag("-h,--help", options->help)->description("print this help and exit");
        app.add_option("WxH", size_text, "the configured size the show is drawn at (default 1920x1080)")
            ->type_name("")
            ->check(CLI::Validator(
                [](std::string& text) {
                    ConfiguredSize size;
                    // An empty string tells CLI11 that the word is accepted; other text is the
                    // reason for refusing it.
                    if (size_from_text(text, SizeRule::tools, &size) == SizeReading::ok) return std::string();
                    return "'" + text + "' is not WxH with each side 1 to " + std::to_string(SIZE_SIDE_MAX);
                },
                ""));
        app.add_option("--shaders", options->shaders, "the shaders folder to read and watch (default: the shaders folder beside the program, else the source tree's)")
            ->option_text("DIR")
            ->type_name("DIR")
            ->check(CLI::Validator(
                [](std::string& text) { return text.empty() ? std::string("needs a folder") : std::string(); }, ""));
    }
};

}  // namespace

std::string live_usage() {
    // Only gives the parser's options something to refer to; no words are parsed into it.
    LiveOptions unused;
    return LiveParser(&unused).app.help();
}

bool live_options_read(int count, const char* const* words, LiveOptions* options, std::string* error) {
    LiveParser parser(options);
    // The parser takes its words from the back.
    std::vector<std::string> args(words, words + count);
    // "1280x720 --shaders d" becomes "d --shaders 1280x720".
    std::reverse(args.begin(), args.end());
    try {
        parser.app.parse(args);
    } catch (const CLI::Error& failure) {
        *error = failure.what();
        return false;
    }
    if (!parser.size_text.empty()) {
        ConfiguredSize size;
        // The validator has already accepted this text under the same rule, so the reading is not
        // checked again.
        size_from_text(parser.size_text, SizeRule::tools, &size);
        options->width = size.width;
        options->height = size.height;
    }
    return true;
}
