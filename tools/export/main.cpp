// vantorel-export: stills, frame sequences, the timeline, the soundtrack, the atlases
// and benchmarks, from the show's own renderer without a window or a sound device.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "audio/soundtrack.h"
#include "audio/voice.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "host/configured_size.h"
#include "host/gl_entry_points.h"
#include "host/programs.h"
#include "tools/export/headless.h"
#include "tools/export/png_file.h"

namespace {

constexpr int EXIT_FAILED = 1;  // the work could not be done
constexpr int EXIT_USAGE = 2;   // bad options or values

const char usage[] =
    "usage:\n"
    "  vantorel-export frame --time T [--size WxH] [--target final|scene|glow]\n"
    "                        [--scene NAME --scene-time S] -o FILE.png\n"
    "  vantorel-export frames --from A --to B --fps F [--size WxH] -o DIR\n"
    "  vantorel-export timeline [T ...]\n"
    "  vantorel-export audio -o FILE.wav\n"
    "  vantorel-export atlas a|b -o FILE.png\n"
    "  vantorel-export bench [--size WxH] [--frames N]\n";

struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void fail(int code, const std::string& message) { throw Failure{code, message}; }

// Options as --name value pairs, with positional words kept apart.
struct Options {
    std::map<std::string, std::string> named;
    std::vector<std::string> words;

    bool has(const std::string& name) const { return named.count(name) != 0; }
    std::string get(const std::string& name) const {
        const auto it = named.find(name);
        if (it == named.end()) fail(EXIT_USAGE, "missing option " + name);
        return it->second;
    }
};

Options parse_options(int argc, char** argv, const std::vector<std::string>& allowed) {
    Options options;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') && arg[1] != '.') {
            if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
                fail(EXIT_USAGE, "unknown option " + arg);
            if (i + 1 >= argc) fail(EXIT_USAGE, "option " + arg + " needs a value");
            options.named[arg] = argv[++i];
        } else {
            options.words.push_back(arg);
        }
    }
    return options;
}

float parse_float(const std::string& text, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        fail(EXIT_USAGE, "bad " + what + ": '" + text + "'");
    return value;
}

long parse_count(const std::string& text, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value <= 0)
        fail(EXIT_USAGE, "bad " + what + ": '" + text + "'");
    return value;
}

// WxH with both sides whole numbers from 1 to 16384.
ConfiguredSize parse_size(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) fail(EXIT_USAGE, "bad size '" + text + "' (WxH)");
    ConfiguredSize size;
    const std::string sides[2] = {text.substr(0, x), text.substr(x + 1)};
    int32_t* values[2] = {&size.width, &size.height};
    for (int i = 0; i < 2; ++i) {
        if (sides[i].empty() || sides[i].find_first_not_of("0123456789") != std::string::npos)
            fail(EXIT_USAGE, "bad size '" + text + "' (WxH)");
        const long v = std::strtol(sides[i].c_str(), nullptr, 10);
        if (v < 1 || v > 16384) fail(EXIT_USAGE, "size '" + text + "' cannot be rendered");
        *values[i] = static_cast<int32_t>(v);
    }
    return size;
}

ConfiguredSize size_option(const Options& options) {
    return options.has("--size") ? parse_size(options.get("--size")) : ConfiguredSize{1920, 1080};
}

Scene scene_by_name(const std::string& name) {
    for (int s = 0; s < SCENE_COUNT; ++s)
        if (name == scene_names[s]) return static_cast<Scene>(s);
    fail(EXIT_USAGE, "unknown scene '" + name + "'");
}

void start_renderer(const ConfiguredSize& size, StartupTimes* times) {
    std::string error;
    if (!headless_start(size.width, size.height, times, &error)) fail(EXIT_FAILED, error);
}

void save_png(const std::string& path, const std::vector<unsigned char>& pixels, int w, int h,
              int channels) {
    std::string error;
    if (!write_png(path, pixels.data(), w, h, channels, &error)) fail(EXIT_FAILED, error);
}

int command_frame(const Options& options) {
    const float t = parse_float(options.get("--time"), "time");
    const ConfiguredSize size = size_option(options);
    const std::string out = options.get("-o");
    Target target = Target::final_frame;
    if (options.has("--target")) {
        const std::string name = options.get("--target");
        if (name == "scene") target = Target::scene;
        else if (name == "glow") target = Target::glow;
        else if (name != "final") fail(EXIT_USAGE, "unknown target '" + name + "'");
    }
    if (options.has("--scene") != options.has("--scene-time"))
        fail(EXIT_USAGE, "--scene and --scene-time go together");
    Scene scene = scene_index_for_time(t);
    float scene_time = scene_time_offset(t) + t;
    if (options.has("--scene")) {
        scene = scene_by_name(options.get("--scene"));
        scene_time = parse_float(options.get("--scene-time"), "scene time");
    }
    if (target == Target::glow && (size.width < 4 || size.height < 4))
        fail(EXIT_USAGE, "the glow target of this size is empty");

    StartupTimes times;
    start_renderer(size, &times);
    scene_pass(scene_program(scene), scene_time);
    blur_pass();
    composite_pass();
    overlay_pass(t);
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = read_target(target, &w, &h);
    save_png(out, pixels, w, h, 3);
    return 0;
}

void progress(long done, long total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    constexpr int width = 30;
    const int filled = static_cast<int>(width * done / std::max(total, 1L));
    std::fprintf(stderr, "\r[%.*s%*s] %ld/%ld  %.2f frames/s  %02d:%02d left ", filled,
                 "##############################", width - filled, "", done, total, rate,
                 static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    if (done == total) std::fputc('\n', stderr);
}

int command_frames(const Options& options) {
    const float from = parse_float(options.get("--from"), "start time");
    const float to = parse_float(options.get("--to"), "end time");
    const float fps = parse_float(options.get("--fps"), "frame rate");
    const ConfiguredSize size = size_option(options);
    const std::string dir = options.get("-o");
    if (!(fps > 0)) fail(EXIT_USAGE, "the frame rate must be above 0");
    if (to < from) fail(EXIT_USAGE, "--to lies before --from");
    const long total = static_cast<long>(std::floor(static_cast<double>(to - from) * fps)) + 1;
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) {
        if (mkdir(dir.c_str(), 0777) != 0) fail(EXIT_FAILED, dir + ": " + std::strerror(errno));
    } else if (!S_ISDIR(info.st_mode)) {
        fail(EXIT_FAILED, dir + ": not a folder");
    }

    StartupTimes times;
    start_renderer(size, &times);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < total; ++i) {
        const float t = from + static_cast<float>(static_cast<double>(i) / fps);
        frame_passes(t);
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = read_target(Target::final_frame, &w, &h);
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05ld.png", i);
        save_png(dir + name, pixels, w, h, 3);
        progress(i + 1, total, start);
    }
    return 0;
}

void print_timeline_row(float t) {
    std::printf("%.9g %s %.9g %.9g\n", t, scene_names[scene_index_for_time(t)],
                scene_time_offset(t) + t, fade_level(t));
}

int command_timeline(const Options& options) {
    if (!options.words.empty()) {
        std::vector<float> times;
        for (const auto& word : options.words) times.push_back(parse_float(word, "time"));
        for (float t : times) print_timeline_row(t);
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const auto first = line.find_first_not_of(" \t");
        const auto last = line.find_last_not_of(" \t\r");
        print_timeline_row(parse_float(line.substr(first, last - first + 1), "time"));
    }
    return 0;
}

int command_audio(const Options& options) {
    const std::string out = options.get("-o");
    std::string error;
    if (!write_wav(out, soundtrack_pcm, soundtrack_size(), SOUNDTRACK_RATE, &error))
        fail(EXIT_FAILED, error);
    return 0;
}

int command_atlas(const Options& options) {
    if (options.words.size() != 1 || (options.words[0] != "a" && options.words[0] != "b"))
        fail(EXIT_USAGE, "which atlas: a or b");
    const unsigned char* pixels = options.words[0] == "a" ? atlas_a_pixels : atlas_b_pixels;
    const std::vector<unsigned char> copy(pixels, pixels + 1024 * 1024 * 4);
    save_png(options.get("-o"), copy, 1024, 1024, 4);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int command_bench(const Options& options) {
    const ConfiguredSize size = size_option(options);
    const long frames = options.has("--frames") ? parse_count(options.get("--frames"), "frame count") : 5;
    // The audio start is timed on a device that needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    StartupTimes times;
    start_renderer(size, &times);
    auto start = std::chrono::steady_clock::now();
    soundtrack_start();
    const double audio_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::printf("size %dx%d, %ld frames a scene\n", size.width, size.height, frames);
    std::printf("start-up: window %.2f ms, audio start %.2f ms, entry points %.2f ms, "
                "program build %.2f ms, targets %.2f ms\n",
                times.window_ms, audio_ms, times.entry_points_ms, times.programs_ms, times.targets_ms);

    // A demo time inside one of each scene's intervals.
    static const float sample_time[SCENE_COUNT] = {20.f, 40.f, 5.f, 70.f};
    auto timed = [](auto&& pass) {
        const auto begin = std::chrono::steady_clock::now();
        pass();
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    };
    std::printf("%-30s %12s %10s %10s %10s %10s %10s\n", "scene", "first frame", "scene", "blur",
                "composite", "overlay", "frame");
    for (int s = 0; s < SCENE_COUNT; ++s) {
        const GLuint program = scene_program(static_cast<Scene>(s));
        const float t = sample_time[s];
        const float scene_time = scene_time_offset(t) + t;
        const double first = timed([&] { frame_passes(t); });
        std::vector<double> pass_ms[4], frame_ms;
        for (long i = 0; i < frames; ++i) {
            pass_ms[0].push_back(timed([&] { scene_pass(program, scene_time); }));
            pass_ms[1].push_back(timed(blur_pass));
            pass_ms[2].push_back(timed(composite_pass));
            pass_ms[3].push_back(timed([&] { overlay_pass(t); }));
            frame_ms.push_back(pass_ms[0].back() + pass_ms[1].back() + pass_ms[2].back() + pass_ms[3].back());
        }
        std::printf("%-30s %9.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms\n", scene_names[s],
                    first, median(pass_ms[0]), median(pass_ms[1]), median(pass_ms[2]),
                    median(pass_ms[3]), median(frame_ms));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(usage, stderr);
        return EXIT_USAGE;
    }
    const std::string command = argv[1];
    int code = 0;
    try {
        if (command == "frame")
            code = command_frame(parse_options(argc - 2, argv + 2,
                                               {"--time", "--size", "--target", "--scene", "--scene-time", "-o"}));
        else if (command == "frames")
            code = command_frames(parse_options(argc - 2, argv + 2, {"--from", "--to", "--fps", "--size", "-o"}));
        else if (command == "timeline")
            code = command_timeline(parse_options(argc - 2, argv + 2, {}));
        else if (command == "audio")
            code = command_audio(parse_options(argc - 2, argv + 2, {"-o"}));
        else if (command == "atlas")
            code = command_atlas(parse_options(argc - 2, argv + 2, {"-o"}));
        else if (command == "bench")
            code = command_bench(parse_options(argc - 2, argv + 2, {"--size", "--frames"}));
        else if (command == "--help" || command == "-h") {
            std::fputs(usage, stdout);
        } else {
            fail(EXIT_USAGE, "unknown command '" + command + "'");
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "vantorel-export: %s\n", failure.message.c_str());
        code = failure.code;
    }
    SDL_Quit();
    return code;
}
