// The command line read with CLI11: a subcommand a row of the command table, its options
// added by request_options.cpp, then the checks across options.
#include "tools/export/request.h"

#include <algorithm>
#include <cmath>

#include <CLI/CLI.hpp>

#include "tools/export/commands.h"
#include "tools/export/request_options.h"

namespace {

constexpr size_t QUOTED_MAX = 64;  // bytes of a refused value shown in its message

// The text on one line however it was written (control bytes become '?'), cut short with
// "..." after length_max bytes.
std::string printable(const std::string& text, size_t length_max) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < length_max; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    return text.size() > length_max ? shown + "..." : shown;
}

// A parser's message on one short line.
std::string one_line(const std::string& message) { return printable(message, 160); }

// A word of the shape -.5 is a number, which the parser would take for an option: it is
// given a leading zero, a change that leaves its value alone.
std::vector<std::string> numbers_as_words(std::vector<std::string> words) {
    float unused = 0;
    for (std::string& word : words)
        if (word.size() > 2 && word[0] == '-' && word[1] == '.' && parse_time_text(word, &unused)) word.insert(1, "0");
    return words;
}

// The parser of every command, made for one reading into request.
struct Parser {
    CLI::App app{"Renders the show's pictures, sound and figures without a window.", "vantorel-export"};
    std::vector<CLI::App*> commands;  // a row of the command table each

    Parser(ExportRequest* request, std::span<const char* const> scene_names) {
        OptionTarget target{request, scene_names};
        // Help is a flag of our own: a stray word next to it is refused like any other.
        app.set_help_flag();
        app.add_flag("-h,--help")->description("print this help and exit");
        app.require_subcommand(0, 1);
        app.footer("Exit codes: 0 done, 1 the work failed, 2 bad usage. Each command has --help.");
        for (size_t c = 0; c < export_commands().size(); ++c) {
            const ExportCommand& row = export_commands()[c];
            CLI::App* sub = app.add_subcommand(row.name, row.summary);
            sub->set_help_flag();
            sub->add_flag("-h,--help")->description("print this help and exit");
            row.options(*sub, target);
            commands.push_back(sub);
        }
    }

    // The command given, or none.
    const ExportCommand* command() const {
        for (size_t c = 0; c < commands.size(); ++c)
            if (commands[c]->parsed() > 0) return &export_commands()[c];
        return nullptr;
    }

    // The defaults of the command's options not given, each read as if it were.
    void read_defaults(const ExportCommand& row) {
        const size_t c = static_cast<size_t>(&row - export_commands().data());
        for (CLI::Option* option : commands[c]->get_options())
            if (option->count() == 0 && !option->get_default_str().empty()) {
                option->add_result(option->get_default_str());
                try {
                    option->run_callback();
                } catch (const CLI::Error& error) {
                    refuse(one_line(error.what()));  // a default its own check refuses: not reached
                }
            }
    }

    // What --help prints, or nothing when it was not asked for.
    std::string help() const {
        for (size_t c = 0; c < commands.size(); ++c)
            if (commands[c]->get_option("--help")->count() > 0) return commands[c]->help();
        return app.get_option("--help")->count() > 0 ? app.help() : std::string();
    }
};

ExportRequest read_request(int argc, const char* const* argv, std::span<const char* const> scene_names) {
    ExportRequest request;
    if (argc < 2 || argv == nullptr) return request;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr) refuse("an empty argument");
    std::vector<std::string> args(argv + 1, argv + argc);
    bool known = args[0].rfind('-', 0) == 0;
    for (const ExportCommand& row : export_commands()) known = known || args[0] == row.name;
    if (!known) refuse("unknown command " + shown_value(args[0]));
    if (args[0] == "timeline") args = numbers_as_words(std::move(args));
    std::reverse(args.begin(), args.end());  // the parser takes its words from the back

    Parser parser(&request, scene_names);
    CLI::App& app = parser.app;
    try {
        app.parse(args);
    } catch (const CLI::Error& error) {
        // A word nothing takes is named first, as the first of them in the order given.
        const std::vector<std::string> extras = app.remaining(true);
        for (int i = 1; i < argc; ++i)
            if (std::find(extras.begin(), extras.end(), argv[i]) != extras.end())
                refuse((argv[i][0] == '-' ? "unknown option " : "unexpected argument ") + shown_value(argv[i]));
        // Help wins over a missing or bad value.
        if (parser.help().empty()) refuse(one_line(error.what()));
    }
    const std::string help = parser.help();
    if (!help.empty()) {
        ExportRequest asked_help;
        asked_help.command = Command::help;
        asked_help.help = help;
        return asked_help;
    }
    const ExportCommand* command = parser.command();
    if (command == nullptr) return ExportRequest{};  // options but no command: the usage
    parser.read_defaults(*command);
    request.command = command->command;
    if (command->check != nullptr) command->check(&request);
    return request;
}

}  // namespace

void refuse(const std::string& message) { throw RequestRefusal{message}; }

ExportRequest parse_request(int argc, const char* const* argv, std::span<const char* const> scene_names) {
    try {
        return read_request(argc, argv, scene_names);
    } catch (const RequestRefusal& refusal) {
        ExportRequest refused;
        refused.error = refusal.message;
        return refused;
    }
}

bool parse_time_text(const std::string& text, float* value) {
    std::string trimmed = text;
    CLI::detail::trim(trimmed);
    float read = 0;
    if (!CLI::detail::lexical_cast(trimmed, read) || !std::isfinite(read)) return false;
    *value = read;
    return true;
}

std::string shown_value(const std::string& text) { return "'" + printable(text, QUOTED_MAX) + "'"; }
