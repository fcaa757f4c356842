#include "tools/export/request.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>

const char REQUEST_USAGE[] =
    "usage:\n"
    "  vantorel-export frame --time T [--size WxH] [--target final|scene|glow]\n"
    "                        [--scene NAME --scene-time S] -o FILE.png\n"
    "  vantorel-export frames --from A --to B --fps F [--size WxH] -o DIR\n"
    "  vantorel-export video [--from A] [--to B] [--fps F] [--size WxH] [--crf N]\n"
    "                        -o FILE.mp4|FILE.mkv\n"
    "  vantorel-export timeline [T ...]\n"
    "  vantorel-export audio -o FILE.wav\n"
    "  vantorel-export atlas a|b -o FILE.png\n"
    "  vantorel-export bench [--size WxH] [--frames N]\n"
    "  vantorel-export clock [--seconds S]\n"
    "  vantorel-export ab --shaders DIR [--size WxH] [--times T,T,...] [--scene NAME]\n"
    "                     [--repeat N] [--glow-only yes]\n"
    "FILE may be - for standard output.\n";

namespace {

constexpr size_t QUOTED_MAX = 64;     // bytes of a refused value shown in its message
constexpr int SIZE_MAX_SIDE = 16384;  // the largest side a target may have
constexpr double FRAME_TOLERANCE = 1e-3;
constexpr long AB_REPEAT_MAX = 1000;
constexpr size_t AB_TIMES_MAX = 1000;

struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(const std::string& message) { throw Refusal{message}; }

// --name value pairs, with positional words kept apart. A word that starts with a minus
// and a digit or point is a number, not an option.
struct Options {
    std::map<std::string, std::string> named;
    std::vector<std::string> words;

    bool has(const char* name) const { return named.count(name) != 0; }
    const std::string& get(const char* name) const {
        const auto it = named.find(name);
        if (it == named.end()) refuse(std::string("missing option ") + name);
        return it->second;
    }
};

bool is_option(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.';
}

Options read_options(int count, const char* const* args, std::initializer_list<const char*> allowed) {
    Options options;
    for (int i = 0; i < count; ++i) {
        const std::string arg = args[i] != nullptr ? args[i] : "";
        if (!is_option(arg)) {
            options.words.push_back(arg);
            continue;
        }
        bool known = false;
        for (const char* name : allowed) known = known || arg == name;
        if (!known) refuse("unknown option " + shown_value(arg));
        if (i + 1 >= count || args[i + 1] == nullptr) refuse("option " + shown_value(arg) + " needs a value");
        options.named[arg] = args[++i];
    }
    return options;
}

void refuse_words(const Options& options) {
    if (!options.words.empty()) refuse("unexpected argument " + shown_value(options.words.front()));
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
void read_size(const Options& options, ExportRequest* request) {
    if (!options.has("--size")) return;
    const std::string& text = options.get("--size");
    const auto x = text.find('x');
    if (x == std::string::npos) refuse("bad size " + shown_value(text) + " (WxH)");
    const std::string sides[2] = {text.substr(0, x), text.substr(x + 1)};
    int* values[2] = {&request->width, &request->height};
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

void read_output(const Options& options, ExportRequest* request) {
    request->output = options.get("-o");
    if (request->output.empty()) refuse("empty output name");
}

int scene_value(const std::string& name, std::span<const char* const> scene_names) {
    for (size_t s = 0; s < scene_names.size(); ++s)
        if (scene_names[s] != nullptr && name == scene_names[s]) return static_cast<int>(s);
    refuse("unknown scene " + shown_value(name));
}

void read_frame(const Options& options, std::span<const char* const> scene_names, ExportRequest* request) {
    refuse_words(options);
    request->time = time_value(options.get("--time"), "time");
    read_size(options, request);
    read_output(options, request);
    if (options.has("--target")) {
        const std::string& name = options.get("--target");
        if (name == "scene") request->target = Target::scene;
        else if (name == "glow") request->target = Target::glow;
        else if (name != "final") refuse("unknown target " + shown_value(name));
    }
    if (options.has("--scene") != options.has("--scene-time"))
        refuse("--scene and --scene-time go together");
    if (options.has("--scene")) {
        request->scene = scene_value(options.get("--scene"), scene_names);
        request->scene_time = time_value(options.get("--scene-time"), "scene time");
    }
    if (request->target == Target::glow && (request->width < 4 || request->height < 4))
        refuse("the glow target of this size is empty");
}

void read_frames(const Options& options, ExportRequest* request) {
    refuse_words(options);
    request->from = demo_time_value(options.get("--from"), "start time");
    request->to = demo_time_value(options.get("--to"), "end time");
    const std::string& fps = options.get("--fps");
    if (!parse_double_text(fps, &request->fps)) refuse("bad frame rate: " + shown_value(fps));
    read_size(options, request);
    read_output(options, request);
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

void read_video(const Options& options, ExportRequest* request) {
    refuse_words(options);
    request->from = 0.42;
    request->to = 196;
    request->fps = 60;
    if (options.has("--from")) request->from = demo_time_value(options.get("--from"), "start time");
    if (options.has("--to")) request->to = demo_time_value(options.get("--to"), "end time");
    if (options.has("--fps")) {
        const std::string& fps = options.get("--fps");
        if (!parse_double_text(fps, &request->fps)) refuse("bad frame rate: " + shown_value(fps));
    }
    if (options.has("--crf")) {
        const std::string& text = options.get("--crf");
        const bool digits = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
        const long crf = digits ? std::strtol(text.c_str(), nullptr, 10) : -1;
        if (crf < 0 || crf > 51) refuse("bad CRF " + shown_value(text) + " (0 to 51)");
        request->crf = static_cast<int>(crf);
    }
    read_size(options, request);
    read_output(options, request);
    if (request->output == "-") refuse("video needs a file, not standard output: its index is written last");
    if (!ends_with(request->output, ".mp4") && !ends_with(request->output, ".mkv"))
        refuse("video writes .mp4 or .mkv, not " + shown_value(request->output));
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
}

void read_clock(const Options& options, ExportRequest* request) {
    refuse_words(options);
    if (!options.has("--seconds")) return;
    const std::string& text = options.get("--seconds");
    if (!parse_double_text(text, &request->clock_seconds) || !(request->clock_seconds > 0) ||
        request->clock_seconds > CLOCK_SECONDS_MAX)
        refuse("bad duration " + shown_value(text) + " (above 0, at most 3600 seconds)");
}

void read_ab(const Options& options, std::span<const char* const> scene_names, ExportRequest* request) {
    refuse_words(options);
    ShaderAbRequest& ab = request->ab;
    ab.shaders = options.get("--shaders");
    if (ab.shaders.empty()) refuse("empty shaders folder");
    request->width = ab.width;
    request->height = ab.height;
    read_size(options, request);
    ab.width = request->width;
    ab.height = request->height;
    if (options.has("--times")) {
        const std::string& list = options.get("--times");
        size_t start = 0;
        for (;;) {
            const size_t comma = list.find(',', start);
            if (ab.times.size() == AB_TIMES_MAX) refuse("more than 1000 times");
            ab.times.push_back(time_value(list.substr(start, comma - start), "time"));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (options.has("--scene")) ab.scene = scene_value(options.get("--scene"), scene_names);
    if (options.has("--glow-only")) {
        const std::string& answer = options.get("--glow-only");
        if (answer != "yes" && answer != "no") refuse("--glow-only takes yes or no");
        ab.glow_only = answer == "yes";
    }
    if (options.has("--repeat")) {
        const long repeat = count_value(options.get("--repeat"), "repeat count");
        if (repeat > AB_REPEAT_MAX) refuse("bad repeat count: at most 1000");
        ab.repeat = static_cast<int>(repeat);
    }
}

ExportRequest read_request(int argc, const char* const* argv, std::span<const char* const> scene_names) {
    ExportRequest request;
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return request;
    const std::string command = argv[1];
    const int count = argc - 2;
    const char* const* args = argv + 2;
    if (command == "frame") {
        request.command = Command::frame;
        const Options options =
            read_options(count, args, {"--time", "--size", "--target", "--scene", "--scene-time", "-o"});
        read_frame(options, scene_names, &request);
    } else if (command == "frames") {
        request.command = Command::frames;
        read_frames(read_options(count, args, {"--from", "--to", "--fps", "--size", "-o"}), &request);
    } else if (command == "video") {
        request.command = Command::video;
        read_video(read_options(count, args, {"--from", "--to", "--fps", "--size", "--crf", "-o"}), &request);
    } else if (command == "timeline") {
        request.command = Command::timeline;
        for (const std::string& word : read_options(count, args, {}).words)
            request.times.push_back(time_value(word, "time"));
    } else if (command == "audio") {
        request.command = Command::audio;
        const Options options = read_options(count, args, {"-o"});
        refuse_words(options);
        read_output(options, &request);
    } else if (command == "atlas") {
        request.command = Command::atlas;
        const Options options = read_options(count, args, {"-o"});
        if (options.words.size() != 1 || (options.words[0] != "a" && options.words[0] != "b"))
            refuse("which atlas: a or b");
        request.atlas = options.words[0][0];
        read_output(options, &request);
    } else if (command == "bench") {
        request.command = Command::bench;
        const Options options = read_options(count, args, {"--size", "--frames"});
        refuse_words(options);
        read_size(options, &request);
        if (options.has("--frames"))
            request.bench_frames = count_value(options.get("--frames"), "frame count");
    } else if (command == "clock") {
        request.command = Command::clock;
        read_clock(read_options(count, args, {"--seconds"}), &request);
    } else if (command == "ab") {
        request.command = Command::ab;
        const Options options =
            read_options(count, args, {"--shaders", "--size", "--times", "--scene", "--repeat", "--glow-only"});
        read_ab(options, scene_names, &request);
    } else if (command == "--help" || command == "-h") {
        request.command = Command::help;
        refuse_words(read_options(count, args, {}));
    } else {
        refuse("unknown command " + shown_value(command));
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

float frames_time(double from, double fps, long k) {
    return static_cast<float>(from + static_cast<double>(k) / fps);
}

bool parse_time_text(const std::string& text, float* value) { return parse_finite_text(text, value); }

std::string shown_value(const std::string& text) {
    std::string shown = "'";
    for (size_t i = 0; i < text.size() && i < QUOTED_MAX; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (text.size() > QUOTED_MAX) shown += "...";
    return shown + "'";
}
