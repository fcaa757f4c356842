#include "tools/export/request.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>

#include <CLI/CLI.hpp>

const char REQUEST_USAGE[] =
    "usage:\n"
    "  vantorel-export frame --time T [--size WxH] [--target final|scene|glow]\n"
    "                        [--scene NAME --scene-time S] [--light exact|map] [--scale S]\n"
    "                        -o FILE.png\n"
    "  vantorel-export frames --from A --to B --fps F [--size WxH] [--light exact|map]\n"
    "                         [--scale S] -o DIR\n"
    "  vantorel-export video [--from A] [--to B] [--fps F] [--size WxH] [--crf N]\n"
    "                        [--part K/N] [--light exact|map] [--scale S] -o FILE.mp4|FILE.mkv\n"
    "  vantorel-export join PART... -o FILE.mp4|FILE.mkv\n"
    "  vantorel-export timeline [T ...]\n"
    "  vantorel-export audio -o FILE.wav\n"
    "  vantorel-export atlas a|b -o FILE.png\n"
    "  vantorel-export bench [--size WxH] [--frames N] [--light exact|map]\n"
    "  vantorel-export clock [--seconds S]\n"
    "  vantorel-export ab --shaders DIR [--size WxH] [--times T,T,...] [--scene NAME]\n"
    "                     [--repeat N] [--glow-only yes]\n"
    "  vantorel-export light [--size WxH] [--faces N,N,...] [--times N] [--scene NAME]\n"
    "                        [--repeat N] [--stills DIR]\n"
    "  vantorel-export profile [--size WxH] [--scene NAME] [--times T,T,...] [--repeat N]\n"
    "  vantorel-export upscale [--size WxH] [--scale S] [--times N] [--scene NAME] [--stills DIR]\n"
    "FILE may be - for standard output. Each command tells more with --help.\n";

namespace {

constexpr size_t QUOTED_MAX = 64;     // bytes of a refused value shown in its message
constexpr int SIZE_MAX_SIDE = 16384;  // the largest side a target may have
constexpr double FRAME_TOLERANCE = 1e-3;
constexpr long REPEAT_MAX = 1000;
constexpr size_t TIME_LIST_MAX = 1000;
constexpr long LIGHT_FACE_MAX = 2048;  // a lamp map face: 6 x 2048^2 texels is 100 MB
constexpr long LIGHT_TIMES_MAX = 1000;
// The scales the scene may be drawn at, as the show's pace keeper chooses them.
constexpr float SCALE_LOWEST = .25f, SCALE_HIGHEST = 1.f;

struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(const std::string& message) { throw Refusal{message}; }

// What an option's check reads a value into.
struct Reading {
    ExportRequest* request;
    std::span<const char* const> scene_names;
};

// One option of one command, in one place: its name, its value's name and help as --help
// shows them, its default (read as if given, and shown as "(default X)"), and the check
// that reads a value into the record.
struct OptionSpec {
    const char* name;
    const char* value;
    const char* help;
    const char* fallback = nullptr;  // the default; none: left out, the option sets nothing
    bool required = false;
    void (*read)(const std::string& text, Reading& reading) = nullptr;
};

// What one command takes: named options with one value each, and positional words when
// `words` names them.
struct CommandSpec {
    const char* name;
    Command command;
    const char* summary;
    std::vector<OptionSpec> options;
    const char* words = nullptr;  // the positional words' name, or none taken
    const char* words_help = "";
};

const std::vector<CommandSpec>& command_specs();

// The named options given and the positional words, as the command's parser read them.
struct Options {
    std::map<std::string, std::string> named;
    std::vector<std::string> words;

    bool has(const char* name) const { return named.count(name) != 0; }
};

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

struct ParsedCommand {
    const CommandSpec* spec = nullptr;  // none when no command was given
    Options options;
    std::string help_text;  // what --help prints, when it was given
};

// A word of the shape -.5 is a number, which the parser would take for an option: it is
// given a leading zero, a change strtof cannot see.
std::vector<std::string> numbers_as_words(std::vector<std::string> words) {
    float unused = 0;
    for (std::string& word : words)
        if (word.size() > 2 && word[0] == '-' && word[1] == '.' && parse_time_text(word, &unused)) word.insert(1, "0");
    return words;
}

// An option's line in --help: its text, then its default.
std::string option_help(const OptionSpec& o) {
    return o.fallback == nullptr ? o.help : std::string(o.help) + " (default " + o.fallback + ")";
}

// The parser with every command and option, built once: each parse starts by clearing
// the last one's results.
struct Parser {
    struct Bound {
        const CommandSpec* spec;
        CLI::App* app;
        std::map<std::string, std::string> values;
        std::vector<std::string> words;
        bool help = false;
    };
    CLI::App app{"Renders the show's pictures, sound and figures without a window.", "vantorel-export"};
    bool top_help = false;
    std::vector<Bound> bound;

    Parser() : bound(command_specs().size()) {
        app.set_help_flag();  // our own, below: a stray word next to --help is still refused
        app.add_flag("-h,--help", top_help, "print this help and exit");
        app.require_subcommand(0, 1);
        app.footer("Exit codes: 0 done, 1 the work failed, 2 bad usage. Each command has --help.");
        for (size_t c = 0; c < bound.size(); ++c) {
            Bound& b = bound[c];
            b.spec = &command_specs()[c];
            b.app = app.add_subcommand(b.spec->name, b.spec->summary);
            b.app->set_help_flag();
            b.app->add_flag("-h,--help", b.help, "print this help and exit");
            for (const OptionSpec& o : b.spec->options)
                b.app->add_option(o.name, b.values[o.name], option_help(o))
                    ->type_name(o.value)
                    ->expected(1)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            if (b.spec->words != nullptr) b.app->add_option(b.spec->words, b.words, b.spec->words_help);
        }
    }

    void clear() {
        app.clear();
        top_help = false;
        for (Bound& b : bound) {
            b.words.clear();
            b.help = false;
        }
    }
};

ParsedCommand parse_command(int argc, const char* const* argv) {
    static Parser parser;
    parser.clear();
    CLI::App& app = parser.app;
    const bool& top_help = parser.top_help;
    std::vector<Parser::Bound>& bound = parser.bound;

    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        bool known = args[0].rfind('-', 0) == 0;
        for (const CommandSpec& spec : command_specs()) known = known || args[0] == spec.name;
        if (!known) refuse("unknown command " + shown_value(args[0]));
        if (args[0] == "timeline") args = numbers_as_words(std::move(args));
    }
    std::reverse(args.begin(), args.end());  // the parser takes its words from the back
    try {
        app.parse(args);
    } catch (const CLI::ExtrasError&) {
        // Named as the first word, in the order given, that no command takes.
        const std::vector<std::string> extras = app.remaining(true);
        for (int i = 1; i < argc; ++i)
            if (std::find(extras.begin(), extras.end(), argv[i]) != extras.end())
                refuse((argv[i][0] == '-' ? "unknown option " : "unexpected argument ") + shown_value(argv[i]));
        refuse("unexpected arguments");
    } catch (const CLI::Error& error) {
        refuse(one_line(error.what()));
    }

    ParsedCommand parsed;
    if (top_help) parsed.help_text = app.help();
    for (Parser::Bound& b : bound) {
        if (b.app->parsed() == 0) continue;
        parsed.spec = b.spec;
        if (b.help) parsed.help_text = b.app->help();
        for (const OptionSpec& o : b.spec->options)
            if (b.app->get_option(o.name)->count() > 0) parsed.options.named[o.name] = b.values[o.name];
        parsed.options.words = std::move(b.words);
    }
    return parsed;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text with white space around it removed; false if nothing else is left or a NUL
// or more white space lies within.
bool trimmed(const std::string& text, std::string* inner) {
    size_t first = 0, last = text.size();
    while (first < last && is_space(text[first])) ++first;
    while (last > first && is_space(text[last - 1])) --last;
    if (first == last) return false;
    for (size_t i = first; i < last; ++i)
        if (text[i] == '\0' || is_space(text[i])) return false;
    *inner = text.substr(first, last - first);
    return true;
}

double text_to(const char* text, char** end, double) { return std::strtod(text, end); }
float text_to(const char* text, char** end, float) { return std::strtof(text, end); }

// One finite number with white space around it allowed, as strtod or strtof gives it (an
// underflow included).
template <typename Number>
bool parse_finite_text(const std::string& text, Number* value) {
    std::string inner;
    if (!trimmed(text, &inner)) return false;
    char* end = nullptr;
    errno = 0;
    const Number v = text_to(inner.c_str(), &end, Number{});
    if (*end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool parse_double_text(const std::string& text, double* value) { return parse_finite_text(text, value); }

float time_value(const std::string& text, const std::string& what) {
    float value = 0;
    if (!parse_time_text(text, &value)) refuse("bad " + what + ": " + shown_value(text));
    return value;
}

// A double whose value is also a finite float, as a demo time must be.
double demo_time_value(const std::string& text, const std::string& what) {
    double value = 0;
    if (!parse_double_text(text, &value) || !std::isfinite(static_cast<float>(value)))
        refuse("bad " + what + ": " + shown_value(text));
    return value;
}

long count_value(const std::string& text, const std::string& what) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    errno = 0;
    const long value = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE || value <= 0) refuse("bad " + what + ": " + shown_value(text));
    return value;
}

// WxH with both sides whole numbers from 1 to SIZE_MAX_SIDE.
void read_size(const std::string& text, Reading& r) {
    const auto x = text.find('x');
    if (x == std::string::npos) refuse("bad size " + shown_value(text) + " (WxH)");
    const std::string sides[2] = {text.substr(0, x), text.substr(x + 1)};
    int* values[2] = {&r.request->width, &r.request->height};
    for (int i = 0; i < 2; ++i) {
        if (sides[i].empty() || sides[i].find_first_not_of("0123456789") != std::string::npos)
            refuse("bad size " + shown_value(text) + " (WxH)");
        // Leading zeros aside, more than five digits is beyond any side that renders.
        const size_t first = std::min(sides[i].find_first_not_of('0'), sides[i].size());
        const long v =
            sides[i].size() - first > 5 ? SIZE_MAX_SIDE + 1 : std::strtol(sides[i].c_str(), nullptr, 10);
        if (v < 1 || v > SIZE_MAX_SIDE) refuse("size " + shown_value(text) + " cannot be rendered");
        *values[i] = static_cast<int>(v);
    }
}

void read_output(const std::string& text, Reading& r) {
    if (text.empty()) refuse("empty output name");
    r.request->output = text;
}

int scene_value(const std::string& name, std::span<const char* const> scene_names) {
    for (size_t s = 0; s < scene_names.size(); ++s)
        if (scene_names[s] != nullptr && name == scene_names[s]) return static_cast<int>(s);
    refuse("unknown scene " + shown_value(name));
}

void read_time(const std::string& text, Reading& r) { r.request->time = time_value(text, "time"); }
void read_scene_time(const std::string& text, Reading& r) { r.request->scene_time = time_value(text, "scene time"); }
void read_scene(const std::string& text, Reading& r) { r.request->scene = scene_value(text, r.scene_names); }

void read_target(const std::string& text, Reading& r) {
    if (text == "final") r.request->target = Target::final_frame;
    else if (text == "scene") r.request->target = Target::scene;
    else if (text == "glow") r.request->target = Target::glow;
    else refuse("unknown target " + shown_value(text));
}

void read_from(const std::string& text, Reading& r) { r.request->from = demo_time_value(text, "start time"); }
void read_to(const std::string& text, Reading& r) { r.request->to = demo_time_value(text, "end time"); }

void read_fps(const std::string& text, Reading& r) {
    if (!parse_double_text(text, &r.request->fps)) refuse("bad frame rate: " + shown_value(text));
}

void read_crf(const std::string& text, Reading& r) {
    const bool digits = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    const long crf = digits ? std::strtol(text.c_str(), nullptr, 10) : -1;
    if (crf < 0 || crf > 51) refuse("bad CRF " + shown_value(text) + " (0 to 51)");
    r.request->crf = static_cast<int>(crf);
}

// K/N: the K-th of N parts, 1 <= K <= N.
void read_part(const std::string& text, Reading& r) {
    const auto slash = text.find('/');
    const std::string bad = "bad part " + shown_value(text) + " (K/N, K from 1 to N)";
    if (slash == std::string::npos) refuse(bad);
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    for (const std::string& side : {k, n})
        if (side.empty() || side.size() > 8 || side.find_first_not_of("0123456789") != std::string::npos) refuse(bad);
    r.request->part = std::strtol(k.c_str(), nullptr, 10);
    r.request->parts = std::strtol(n.c_str(), nullptr, 10);
    if (r.request->part < 1 || r.request->part > r.request->parts) refuse(bad);
}

void read_seconds(const std::string& text, Reading& r) {
    if (!parse_double_text(text, &r.request->clock_seconds) || !(r.request->clock_seconds > 0) ||
        r.request->clock_seconds > CLOCK_SECONDS_MAX)
        refuse("bad duration " + shown_value(text) + " (above 0, at most 3600 seconds)");
}

void read_light(const std::string& text, Reading& r) {
    if (text == "exact") r.request->light = Light::exact;
    else if (text == "map") r.request->light = Light::map;
    else refuse("unknown light " + shown_value(text) + " (exact or map)");
}

// A scale of the size, from SCALE_LOWEST to SCALE_HIGHEST.
float scale_value(const std::string& text) {
    float value = 0;
    if (!parse_time_text(text, &value) || !(value >= SCALE_LOWEST && value <= SCALE_HIGHEST))
        refuse("bad scale " + shown_value(text) + " (0.25 to 1)");
    return value;
}

void read_scale(const std::string& text, Reading& r) { r.request->scale = scale_value(text); }

void read_bench_frames(const std::string& text, Reading& r) {
    r.request->bench_frames = count_value(text, "frame count");
}

void read_shaders(const std::string& text, Reading& r) {
    if (text.empty()) refuse("empty shaders folder");
    r.request->ab.shaders = text;
}

// T,T,...: at least one time, at most TIME_LIST_MAX.
void read_time_list(const std::string& list, std::vector<float>& times) {
    times.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (times.size() == TIME_LIST_MAX) refuse("more than 1000 times");
        times.push_back(time_value(list.substr(start, comma - start), "time"));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void read_ab_times(const std::string& list, Reading& r) { read_time_list(list, r.request->ab.times); }
void read_profile_times(const std::string& list, Reading& r) { read_time_list(list, r.request->profile.times); }

void read_ab_scene(const std::string& text, Reading& r) { r.request->ab.scene = scene_value(text, r.scene_names); }

void read_glow_only(const std::string& text, Reading& r) {
    if (text != "yes" && text != "no") refuse("--glow-only takes yes or no");
    r.request->ab.glow_only = text == "yes";
}

int repeat_value(const std::string& text) {
    const long repeat = count_value(text, "repeat count");
    if (repeat > REPEAT_MAX) refuse("bad repeat count: at most 1000");
    return static_cast<int>(repeat);
}

void read_repeat(const std::string& text, Reading& r) { r.request->ab.repeat = repeat_value(text); }
void read_profile_repeat(const std::string& text, Reading& r) { r.request->profile.repeat = repeat_value(text); }
void read_profile_scene(const std::string& text, Reading& r) {
    r.request->profile.scene = scene_value(text, r.scene_names);
}

void read_faces(const std::string& list, Reading& r) {
    std::vector<int>& faces = r.request->light_curve.faces;
    faces.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const long face = count_value(list.substr(start, comma - start), "face size");
        if (face > LIGHT_FACE_MAX) refuse("bad face size: at most 2048");
        if (faces.size() == 100) refuse("more than 100 face sizes");
        faces.push_back(static_cast<int>(face));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// A figure's number of times a scene: 1 to 1000.
int figure_times_value(const std::string& text) {
    const long times = count_value(text, "time count");
    if (times > LIGHT_TIMES_MAX) refuse("bad time count: at most 1000");
    return static_cast<int>(times);
}

void read_light_times(const std::string& text, Reading& r) { r.request->light_curve.times = figure_times_value(text); }

void read_light_scene(const std::string& text, Reading& r) {
    r.request->light_curve.scene = scene_value(text, r.scene_names);
}

void read_light_repeat(const std::string& text, Reading& r) { r.request->light_curve.repeat = repeat_value(text); }

std::string stills_value(const std::string& text) {
    if (text.empty()) refuse("empty stills folder");
    return text;
}

void read_stills(const std::string& text, Reading& r) { r.request->light_curve.stills = stills_value(text); }

void read_upscale_scale(const std::string& text, Reading& r) { r.request->upscale.scale = scale_value(text); }
void read_upscale_times(const std::string& text, Reading& r) { r.request->upscale.times = figure_times_value(text); }
void read_upscale_scene(const std::string& text, Reading& r) {
    r.request->upscale.scene = scene_value(text, r.scene_names);
}
void read_upscale_stills(const std::string& text, Reading& r) { r.request->upscale.stills = stills_value(text); }

const std::vector<CommandSpec>& command_specs() {
    static const OptionSpec size = {"--size", "WxH", "picture size, 1 to 16384 each side", "1920x1080", false, read_size};
    static const OptionSpec output = {"-o", "FILE", "output file, - for standard output", nullptr, true, read_output};
    static const OptionSpec light = {"--light", "exact|map",
                                     "the lamp's light in the air: exact (a shadow ray a sample) or map (read from the "
                                     "lamp map)",
                                     "exact", false, read_light};
    static const OptionSpec scale = {"--scale", "S",
                                     "draw the scene at this scale of the size, 0.25 to 1, as the show does when "
                                     "it lowers its cost; the text stays at the full size",
                                     "1", false, read_scale};
    static const std::vector<CommandSpec> specs = {
        {"frame", Command::frame, "Renders what the show presents at one demo time.",
         {{"--time", "T", "demo time in seconds", nullptr, true, read_time},
          size,
          {"--target", "NAME", "final, scene or glow (the quarter-size glow target)", "final", false, read_target},
          {"--scene", "NAME", "draw this scene instead of the timeline's choice (with --scene-time)", nullptr, false,
           read_scene},
          {"--scene-time", "S", "the scene's own time for --scene", nullptr, false, read_scene_time},
          light,
          scale,
          {"-o", "FILE.png", "output picture, - for standard output", nullptr, true, read_output}}},
        {"frames", Command::frames, "Renders frame k at demo time A + k/F, from A up to and including B.",
         {{"--from", "A", "first demo time", nullptr, true, read_from},
          {"--to", "B", "last demo time", nullptr, true, read_to},
          {"--fps", "F", "frames a second", nullptr, true, read_fps},
          size,
          light,
          scale,
          {"-o", "DIR", "folder for frame_00000.png and on (made if missing)", nullptr, true, read_output}}},
        {"video", Command::video, "Captures a clip with its sound through FFmpeg's libraries.",
         {{"--from", "A", "first demo time", "0.42", false, read_from},
          {"--to", "B", "end time, not reached", "196", false, read_to},
          {"--fps", "F", "frames a second", "60", false, read_fps},
          size,
          {"--crf", "N", "x264 constant quality, 0 (lossless) to 51", "18", false, read_crf},
          {"--part", "K/N", "only the K-th of N parts of the clip, pictures only, as .mkv (see join)", nullptr, false,
           read_part},
          light,
          scale,
          {"-o", "FILE", "output, .mp4 (H.264 and AAC) or .mkv (H.264 and FLAC)", nullptr, true, read_output}}},
        {"join", Command::join, "Joins the parts of a clip made by video --part, with its sound.",
         {{"-o", "FILE", "output, .mp4 (H.264 and AAC) or .mkv (H.264 and FLAC)", nullptr, true, read_output}},
         "PART", "every part of one clip, once each, in any order"},
        {"timeline", Command::timeline, "Prints the scene, scene time and fade of each demo time.",
         {}, "T", "demo times; without any, one a line from standard input"},
        {"audio", Command::audio, "Writes the soundtrack as a WAV file.", {output}},
        {"atlas", Command::atlas, "Writes a text atlas as a PNG file.",
         {output}, "WHICH", "the atlas: a or b"},
        {"bench", Command::bench, "Times start-up and each scene's passes, and gives the scene pass as multiply-adds.",
         {size, {"--frames", "N", "frames timed per scene", "5", false, read_bench_frames}, light}},
        {"clock", Command::clock, "Reads the soundtrack's clock on this machine's audio device.",
         {{"--seconds", "S", "how long to read, above 0 and at most 3600", "3", false, read_seconds}}},
        {"ab", Command::ab, "Compares another checkout's shaders with these: CPU time and pixels.",
         {{"--shaders", "DIR", "the other checkout's shaders folder", nullptr, true, read_shaders},
          {"--size", "WxH", "picture size", "128x72", false, read_size},
          {"--times", "T,T,...", "scene times", "15,45,75,105,135,165,195,225,255,285", false, read_ab_times},
          {"--scene", "NAME", "only this scene", nullptr, false, read_ab_scene},
          {"--repeat", "N", "draws of each program at each time", "3", false, read_repeat},
          {"--glow-only", "yes|no", "compare only the glow", "no", false, read_glow_only}}},
        {"light", Command::light, "Compares the map light with the exact light: cost and look per map size.",
         {{"--size", "WxH", "picture size", "160x90", false, read_size},
          {"--faces", "N,N,...", "lamp map face sizes, 1 to 2048", "32,64,96,128,192", false, read_faces},
          {"--times", "N", "scene times a scene, spread over its stretches", "12", false, read_light_times},
          {"--scene", "NAME", "only this scene", nullptr, false, read_light_scene},
          {"--repeat", "N", "timed draws of each light at each time", "3", false, read_light_repeat},
          {"--stills", "DIR", "write exact | map final pictures side by side at four times a scene into DIR "
                              "(an existing folder)", nullptr, false, read_stills}}},
        {"profile", Command::profile, "Shares of each scene pass's CPU time taken by its stages.",
         {{"--size", "WxH", "picture size", "160x90", false, read_size},
          {"--scene", "NAME", "only this scene", nullptr, false, read_profile_scene},
          {"--times", "T,T,...", "scene times for every scene; without it, four per scene spread over where the "
           "timeline shows it", nullptr, false, read_profile_times},
          {"--repeat", "N", "timed pairs of each stage's copy and the full program at each time", "3", false,
           read_profile_repeat}}},
        {"upscale", Command::upscale,
         "The scene drawn at a scale and scaled up by the composite, and bilinearly, against the full-size scene.",
         {{"--size", "WxH", "picture size", "320x180", false, read_size},
          {"--scale", "S", "the scale the scene is drawn at, 0.25 to 1", "0.5", false, read_upscale_scale},
          {"--times", "N", "scene times a scene, spread over its stretches", "4", false, read_upscale_times},
          {"--scene", "NAME", "only this scene", nullptr, false, read_upscale_scene},
          {"--stills", "DIR", "write crops of the full-size scene, the composite's upscale and the bilinear one "
                              "side by side, a picture a scene, into DIR (an existing folder)", nullptr, false,
           read_upscale_stills}}},
    };
    return specs;
}

// Checks that concern more than one option, after each has been read.
void check_frame(const Options& options, ExportRequest* request) {
    if (options.has("--scene") != options.has("--scene-time")) refuse("--scene and --scene-time go together");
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

ExportRequest read_request(int argc, const char* const* argv, std::span<const char* const> scene_names) {
    ExportRequest request;
    if (argc < 2 || argv == nullptr) return request;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr) refuse("an empty argument");
    const ParsedCommand parsed = parse_command(argc, argv);
    if (!parsed.help_text.empty()) {
        request.command = Command::help;
        request.help = parsed.help_text;
        return request;
    }
    if (parsed.spec == nullptr) return request;  // options but no command: the usage
    const Options& options = parsed.options;
    request.command = parsed.spec->command;
    if (request.command == Command::atlas) {
        if (options.words.size() != 1 || (options.words[0] != "a" && options.words[0] != "b"))
            refuse("which atlas: a or b");
        request.atlas = options.words[0][0];
    }
    Reading reading{&request, scene_names};
    for (const OptionSpec& o : parsed.spec->options) {
        if (options.has(o.name)) o.read(options.named.at(o.name), reading);
        else if (o.fallback != nullptr) o.read(o.fallback, reading);
        else if (o.required) refuse(std::string("missing option ") + o.name);
    }
    switch (request.command) {
        case Command::frame: check_frame(options, &request); break;
        case Command::frames: check_frames(&request); break;
        case Command::video: check_video(&request); break;
        case Command::join:
            if (options.words.empty()) refuse("join needs the parts");
            request.inputs = options.words;
            check_clip_output(request.output, "join");
            break;
        case Command::timeline:
            for (const std::string& word : options.words) request.times.push_back(time_value(word, "time"));
            break;
        case Command::ab:
            request.ab.width = request.width;
            request.ab.height = request.height;
            break;
        case Command::profile:
            request.profile.width = request.width;
            request.profile.height = request.height;
            break;
        case Command::upscale:
            request.upscale.width = request.width;
            request.upscale.height = request.height;
            break;
        default: break;
    }
    return request;
}

}  // namespace

ExportRequest parse_request(int argc, const char* const* argv, std::span<const char* const> scene_names) {
    try {
        return read_request(argc, argv, scene_names);
    } catch (const Refusal& refusal) {
        ExportRequest refused;
        refused.error = refusal.message;
        return refused;
    }
}

std::optional<long> frames_count(double from, double to, double fps) {
    const double steps = std::floor((to - from) * fps + FRAME_TOLERANCE);
    if (!(steps >= 0) || !(steps < static_cast<double>(FRAMES_MAX))) return std::nullopt;
    return static_cast<long>(steps) + 1;
}

std::optional<long> clip_frame_count(double from, double to, double fps) {
    // Frame 0 lies at `from`, before `to`, however close the two are.
    const double steps = std::max(std::ceil((to - from) * fps - FRAME_TOLERANCE), 1.0);
    if (!(to > from) || !(steps <= static_cast<double>(FRAMES_MAX))) return std::nullopt;
    return static_cast<long>(steps);
}

FrameSpan part_span(long frames, long k, long n) {
    // frames and n are at most FRAMES_MAX: their product fits a long.
    const auto start = [&](long i) { return frames * i / n; };
    return {start(k - 1), start(k) - start(k - 1)};
}

float frames_time(double from, double fps, long k) {
    return static_cast<float>(from + static_cast<double>(k) / fps);
}

bool parse_time_text(const std::string& text, float* value) { return parse_finite_text(text, value); }

std::string shown_value(const std::string& text) { return "'" + printable(text, QUOTED_MAX) + "'"; }
