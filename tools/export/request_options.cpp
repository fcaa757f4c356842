/*
 * Builds the option set of each export command on its CLI11 subcommand and binds the options to
 * fields of the one ExportRequest that target.request points at. Small helpers stack up: one()
 * fixes the shape of a value, validators clean and check its text, and defaulted() attaches a
 * default as text. While parsing, CLI11 runs an option's validators in order and only then
 * converts and stores the value, so callbacks here may rely on text that was accepted.
 * read_defaults in request.cpp later sends the defaults of options not given down the same path,
 * so a default has to pass its own option's checks. Rules that span several options wait for
 * request_checks.cpp.
 */
#include "tools/export/request_options.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "audio/clock.h"
#include "direction/configured_size.h"
#include "tools/export/video_file.h"

namespace {

// Bounds such as this one are written out again in the text passed to bounded(), here "from 1 to
// 1000", so number and wording have to change together.
constexpr long REPEAT_MAX = 1000;
constexpr long LIGHT_FACE_MAX = 2048;  // a lamp map face: 6 x 2048^2 texels is 100 MB
// Limits --times where it is a count of scene times (light and upscale). Where --times is a list
// (ab and profile), its length is limited by check_figure instead.
constexpr long FIGURE_TIMES_MAX = 1000;
// The scales the scene may be drawn at, as the show's pace keeper chooses them.
constexpr double SCALE_LOWEST = .25, SCALE_HIGHEST = 1;
// Digits of a whole number beyond which it no longer fits a long.
constexpr size_t WHOLE_DIGITS_MAX = 18;

// White space around a number is dropped before CLI11 reads it.
const CLI::Validator TRIMMED(
    [](std::string& text) {
        // A validator accepts by returning an empty string and refuses by returning a message.
        // This one only rewrites the text, so it accepts whatever it is given.
        CLI::detail::trim(text);
        return std::string();
    },
    "");

// A number that CLI11 reads as Number and that is finite there.
template <typename Number>
CLI::Validator finite_number() {
    return CLI::Validator(
        [](std::string& text) {
            // Number should match the field's type, since it decides what overflows: 1e39 is
            // refused as a float but accepted as a double. The words inf and nan may convert, and
            // isfinite then turns them away.
            Number value{};
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value)) return "not a finite number: " + text;
            return std::string();
        },
        "");
}

// A demo time read as a double that is also finite as a float, as the clock keeps it.
const CLI::Validator DEMO_TIME(
    [](std::string& text) {
        // The value is read at double precision and only the test narrows it, so the field keeps
        // the finer value. 1e39 is finite as a double but infinite as a float, and is refused.
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(static_cast<float>(value)))
            return "not a finite time: " + text;
        return std::string();
    },
    "");

// A whole decimal number: digits only, read in base 10 whatever its leading zeros (which
// CLI11 would otherwise take for octal), and small enough for a long.
const CLI::Validator DECIMAL(
    [](std::string& text) {
        // A sign, a point, an exponent or white space is refused here, so what passes is zero or
        // more. A lower bound of 1 is left to the range check that follows.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return "not a whole number: " + text;
        // The minimum keeps the last digit when all are zeros: "007" finds its 7 at position 2 and
        // becomes "7", while "000" finds nothing, drops size - 1 = 2 digits and becomes "0".
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        // Counted after the leading zeros are gone, so padding alone does not make a number too
        // large. Eighteen nines stay below the limit of a 64-bit long, about 9.2e18.
        if (text.size() > WHOLE_DIGITS_MAX) return "too large: " + text;
        return std::string();
    },
    "");

// WxH under the tools' rule.
const CLI::Validator SIZE(
    [](std::string& text) {
        // The size read here is thrown away and serves only to judge the text. The callback in
        // size_option reads the same text again under the same rule to store it.
        ConfiguredSize size;
        switch (size_from_text(text, SizeRule::tools, &size)) {
            case SizeReading::ok: return std::string();
            case SizeReading::not_wxh: return "bad size " + shown_value(text) + " (WxH)";
            case SizeReading::out_of_range: break;
        }
        return "size " + shown_value(text) + " cannot be rendered (each side 1 to " + std::to_string(SIZE_SIDE_MAX) +
               ")";
    },
    "");

// A lone "-" passes, which the commands that write to standard output need. The commands that
// cannot do so refuse it in their cross-option checks.
const CLI::Validator NOT_EMPTY(
    [](std::string& text) { return text.empty() ? std::string("an empty name") : std::string(); }, "");

// Validators CLI11 ships, described by the option's help rather than in its value's name.
CLI::Validator quiet(CLI::Validator validator) { return validator.description(""); }

// A CLI11 validator whose refusal states the bounds as the help writes them.
CLI::Validator bounded(const CLI::Validator& validator, const char* bounds) {
    // bounds is captured as a bare pointer, so it must outlive the parser, as a string literal
    // does. The wrapped validator is captured by value.
    return CLI::Validator(
        [validator, bounds](std::string& text) {
            // The wrapped validator's own message is dropped and only its verdict is used: a scale
            // of 0.2 gives "'0.2' must be from 0.25 to 1".
            return validator(text).empty() ? std::string() : "'" + text + "' must be " + bounds;
        },
        "");
}

// An option with one value: the last given counts. Its value's name is all --help shows
// beside it.
CLI::Option* one(CLI::Option* option, const char* value_name) {
    // Without TakeLast, CLI11 refuses an option that is given twice. With it, --size 640x360
    // --size 320x180 means 320x180.
    return option->option_text(value_name)
        ->type_name(value_name)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Its default is read as if it were given (request.cpp), and stated at the end of its help.
CLI::Option* defaulted(CLI::Option* option, const std::string& value) {
    // The help text has to be set before this call, since the default is appended to it.
    // default_str records the text alone: the bound field is unchanged until the default is read
    // after parsing, and the option still counts as not given.
    option->description(option->get_description() + " (default " + value + ")");
    return option->default_str(value);
}

// One of names, read as its value in the map.
template <typename Value>
CLI::Option* choice(CLI::Option* option, const std::map<std::string, Value>& values) {
    // Both steps are needed. The Transformer lets a word it does not know pass unchanged, so
    // without IsMember a bare "7" would be read as the raw value. In the other order, IsMember
    // would be handed the mapped number and refuse good names.
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    // A transform goes before the validators already added: the name is checked first.
    return option->transform(quiet(CLI::Transformer(values)))->transform(quiet(CLI::IsMember(names)));
}

void size_option(CLI::App& app, OptionTarget& target, const char* help, const char* fallback) {
    // The callback captures this pointer and not target, because target is a local of the Parser
    // constructor and is gone by the time words are parsed. The request itself lives in
    // read_request throughout the parse.
    ExportRequest* request = target.request;
    defaulted(one(app.add_option_function<std::string>(
                      "--size",
                      [request](const std::string& text) {
                          ConfiguredSize size;
                          // The result is ignored because the SIZE check has already accepted this
                          // text. "1920x1080" stores 1920 and 1080.
                          size_from_text(text, SizeRule::tools, &size);
                          request->width = size.width;
                          request->height = size.height;
                      },
                      help),
                  "WxH")
                  ->check(SIZE),
              fallback);
}

void output_option(CLI::App& app, OptionTarget& target, const char* name, const char* help) {
    // Required, so it carries no default, and a command line without -o is refused during the
    // parse.
    one(app.add_option("-o", target.request->output, help), name)->required()->check(NOT_EMPTY);
}

void light_option(CLI::App& app, OptionTarget& target) {
    defaulted(choice(one(app.add_option("--light", target.request->light,
                                        "the lamp's light in the air: exact (a shadow ray a sample) or map (read "
                                        "from the lamp map)"),
                         "exact|map"),
                     std::map<std::string, Light>{{"exact", Light::exact}, {"map", Light::map}}),
              "exact");
}

CLI::Option* number(CLI::Option* option, const char* value_name) {
    // transform puts the trimming ahead of the check, so " 1.5 " is tested and stored as "1.5".
    // The check is for float, so this helper belongs to float fields; the double ones use
    // finite_number<double> or DEMO_TIME.
    return one(option, value_name)->transform(TRIMMED)->check(finite_number<float>());
}

CLI::Option* scale_option(CLI::App& app, float* scale, const char* help) {
    // Checks run in the order added: the text is known to be a finite number before it is compared
    // with the range, whose two ends are both allowed.
    return number(app.add_option("--scale", *scale, help), "S")
        ->check(bounded(CLI::Range(SCALE_LOWEST, SCALE_HIGHEST), "from 0.25 to 1"));
}

CLI::Option* scene_option(CLI::App& app, OptionTarget& target, int* scene, const char* help) {
    std::map<std::string, int> scenes;
    // A null entry is skipped but still uses up its index, so the stored number stays a position
    // in scene_names: the third name becomes 2. If a name occurs twice, the later index wins.
    for (size_t s = 0; s < target.scene_names.size(); ++s)
        if (target.scene_names[s] != nullptr) scenes[target.scene_names[s]] = static_cast<int>(s);
    // No default is attached, so without --scene the field keeps the value it already had, which
    // for the frame command is -1, the timeline's choice.
    return choice(one(app.add_option("--scene", *scene, help), "NAME"), scenes);
}

// A whole number from 1 to most (none: as large as a long holds), as bounds states it.
template <typename Count>
CLI::Option* count_option(CLI::App& app, const char* name, Count* count, const char* help, long most,
                          const char* bounds) {
    // DECIMAL runs first and strips leading zeros, so "010" is compared and stored as 10. It also
    // stops at 18 digits, which is the real ceiling when most is LONG_MAX.
    return one(app.add_option(name, *count, help), "N")->transform(DECIMAL)->check(bounded(CLI::Range(1L, most), bounds));
}

// V,V,...: one value or more, each checked by `each` (which may rewrite it, as the
// validators do) and read as a Value; the count is checked once the list is read (see
// request_checks.cpp). The last list given counts.
template <typename Value>
CLI::Option* list_option(CLI::App& app, const char* name, std::vector<Value>* values, const char* value_name,
                         const char* help, std::vector<CLI::Validator> each) {
    // One routine serves both passes over a list: with a null out it only checks, with a vector it
    // also stores. It holds its own copy of the validators, since list_option has returned long
    // before the list is read.
    const auto items = [each](const std::string& list, std::vector<Value>* out) {
        size_t start = 0;
        for (;;) {
            const size_t comma = list.find(',', start);
            // With no comma left, comma is npos and the length is huge, which substr cuts at the
            // end of the text. "32,64" gives "32" from 0 to 2, then "64" from 3 on.
            std::string item = list.substr(start, comma - start);
            for (const CLI::Validator& validator : each) {
                // The validator may rewrite item, which is why the storing pass runs the
                // validators again and does not read the raw piece. An empty piece, as in "1,,2"
                // or after a trailing comma, is refused by DECIMAL and by finite_number alike.
                const std::string refused = validator(item);
                if (!refused.empty()) return refused;
            }
            Value value{};
            if (!CLI::detail::lexical_cast(item, value)) return "not a number: " + item;
            if (out != nullptr) out->push_back(value);
            if (comma == std::string::npos) return std::string();
            start = comma + 1;
        }
    };
    return one(app.add_option_function<std::string>(
                   name,
                   [values, items](const std::string& list) {
                       // The field is emptied first, so the list read replaces what it held and is
                       // not added to it.
                       values->clear();
                       // The refusal text is ignored because the check attached below has already
                       // passed over the same list with a null out.
                       items(list, values);
                   },
                   help),
               value_name)
        ->check(CLI::Validator([items](std::string& list) { return items(list, nullptr); }, ""));
}

CLI::Option* times_list(CLI::App& app, std::vector<float>* times, const char* help) {
    return list_option(app, "--times", times, "T,T,...", help, {TRIMMED, finite_number<float>()});
}

CLI::Option* shaders_option(CLI::App& app, std::string* folder, const char* help) {
    // Only an empty name is refused. Whether the folder exists is not tested, as reading the
    // request touches no file.
    return one(app.add_option("--shaders", *folder, help), "DIR")->check(NOT_EMPTY);
}

CLI::Option* stills_option(CLI::App& app, std::string* folder, const char* help) {
    return one(app.add_option("--stills", *folder, help), "DIR")->check(NOT_EMPTY);
}

// A demo time that frames and video count from or to.
CLI::Option* demo_time_option(CLI::App& app, const char* name, double* time, const char* value_name,
                              const char* help) {
    // A single time is judged alone here. How --from and --to relate is tested by check_frames and
    // check_video once both are known.
    return one(app.add_option(name, *time, help), value_name)->transform(TRIMMED)->check(DEMO_TIME);
}

CLI::Option* fps_option(CLI::App& app, double* fps) {
    // Only finiteness is tested here, so 0 gets through. check_frames and check_video then demand
    // a rate above 0, and check_video also caps it at 1000.
    return one(app.add_option("--fps", *fps, "frames a second"), "F")->transform(TRIMMED)->check(finite_number<double>());
}

// The scene, the light and the scale drawn, as frames and video take them.
void drawing_options(CLI::App& app, OptionTarget& target) {
    light_option(app, target);
    defaulted(scale_option(app, &target.request->scale,
                           "draw the scene at this scale of the size, 0.25 to 1, as the show does when it lowers "
                           "its cost; the text stays at the full size"),
              "1");
}

// The number with at most six significant digits, as a default is stated.
std::string stated(double value) {
    // The text made here is both shown in the help and read back as the value. A constant with
    // more than six significant digits would therefore be rounded: 123.4567 would be stated, and
    // used, as 123.457.
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

void frame_options(CLI::App& app, OptionTarget& target) {
    ExportRequest& r = *target.request;
    number(app.add_option("--time", r.time, "demo time in seconds"), "T")->required();
    size_option(app, target, "picture size, 1 to 16384 each side", "1920x1080");
    defaulted(choice(one(app.add_option("--target", r.target, "final, scene or glow (the quarter-size glow target)"),
                         "NAME"),
                     std::map<std::string, Target>{
                         {"final", Target::final_frame}, {"scene", Target::scene}, {"glow", Target::glow}}),
              "final");
    CLI::Option* scene =
        scene_option(app, target, &r.scene, "draw this scene instead of the timeline's choice (with --scene-time)");
    CLI::Option* scene_time = number(app.add_option("--scene-time", r.scene_time, "the scene's own time for --scene"), "S");
    // The two options need each other, so either one alone is refused during the parse. Neither
    // has a default, and with both absent the scene stays -1.
    scene->needs(scene_time);
    scene_time->needs(scene);
    drawing_options(app, target);
    output_option(app, target, "FILE.png", "output picture, - for standard output");
}

void frames_options(CLI::App& app, OptionTarget& target) {
    ExportRequest& r = *target.request;
    demo_time_option(app, "--from", &r.from, "A", "first demo time")->required();
    // Unlike the end of a video, this one may equal --from: check_frames refuses only an end that
    // lies before the start.
    demo_time_option(app, "--to", &r.to, "B", "last demo time")->required();
    fps_option(app, &r.fps)->required();
    size_option(app, target, "picture size, 1 to 16384 each side", "1920x1080");
    drawing_options(app, target);
    output_option(app, target, "DIR", "folder for frame_00000.png and on (made if missing)");
}

void video_options(CLI::App& app, OptionTarget& target) {
    ExportRequest& r = *target.request;
    // These defaults span the whole show, so video without --from and --to covers the clip from
    // the soundtrack's start to the demo's end.
    defaulted(demo_time_option(app, "--from", &r.from, "A", "first demo time"), stated(SOUNDTRACK_START));
    defaulted(demo_time_option(app, "--to", &r.to, "B", "end time, not reached"), stated(DEMO_END_TIME));
    defaulted(fps_option(app, &r.fps), "60");
    size_option(app, target, "picture size, 1 to 16384 each side", "1920x1080");
    defaulted(one(app.add_option("--crf", r.crf, "x264 constant quality, 0 (lossless) to 51"), "N")
                  ->transform(DECIMAL)
                  ->check(bounded(CLI::Range(0, 51), "from 0 to 51")),
              "18");
    one(app.add_option_function<std::string>(
            "--part",
            [&r](const std::string& text) {
                const size_t slash = text.find('/');
                CLI::detail::lexical_cast(text.substr(0, slash), r.part);
                CLI::detail::lexical_cast(text.substr(slash + 1), r.parts);
            },
            "only the K-th of N parts of the clip, pictures only, as .mkv (see join)"),
        "K/N")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Built before any test because two separate refusals return it.
                const std::string bad = "bad part " + shown_value(text) + " (K/N, K from 1 to N)";
                const size_t slash = text.find('/');
                if (slash == std::string::npos) return bad;
                // The split is at the first slash, so in "1/2/3" the second half is "2/3", which
                // DECIMAL refuses.
                std::string k = text.substr(0, slash), n = text.substr(slash + 1);
                long part = 0, parts = 0;
                // K of at least 1 and at most N also rules out an N of 0: "3/8" passes, "0/8",
                // "9/8" and "0/0" do not. That leaves parts at 0 only when --part is not given,
                // which is how check_video tells a whole clip from a part.
                if (!DECIMAL(k).empty() || !DECIMAL(n).empty() || k.size() > 8 || n.size() > 8 ||
                    !CLI::detail::lexical_cast(k, part) || !CLI::detail::lexical_cast(n, parts) || part < 1 ||
                    part > parts)
                    return bad;
                text = k + "/" + n;
                return std::string();
            },
            ""));
    drawing_options(app, target);
    output_option(app, target, "FILE", "output, .mp4 (H.264 and AAC) or .mkv (H.264 and FLAC)");
}

void join_options(CLI::App& app, OptionTarget& target) {
    output_option(app, target, "FILE", "output, .mp4 (H.264 and AAC) or .mkv (H.264 and FLAC)");
    // Positional, and a vector, so it takes as many words as are given; required makes that at
    // least one.
    app.add_option("PART", target.request->inputs, "every part of one clip, once each, in any order")->required();
}

void timeline_options(CLI::App& app, OptionTarget& target) {
    // Trimming and checking apply to each word on its own. A word such as -.5 reaches this option
    // as -0.5, since read_request rewrites it before parsing.
    app.add_option("T", target.request->times, "demo times; without any, one a line from standard input")
        ->transform(TRIMMED)
        ->check(finite_number<float>());
}

void audio_options(CLI::App& app, OptionTarget& target) {
    output_option(app, target, "FILE", "output file, - for standard output");
}

void atlas_options(CLI::App& app, OptionTarget& target) {
    output_option(app, target, "FILE", "output file, - for standard output");
    ExportRequest* request = target.request;
    // Not passed through one(), so a second word is not taken as a newer value but left over and
    // refused. Taking which[0] is sound because the check lets through only "a" or "b".
    app.add_option_function<std::string>(
           "WHICH", [request](const std::string& which) { request->atlas = which[0]; }, "the atlas: a or b")
        ->required()
        ->check(quiet(CLI::IsMember({"a", "b"})));
}

void bench_options(CLI::App& app, OptionTarget& target) {
    size_option(app, target, "picture size, 1 to 16384 each side", "1920x1080");
    // There is no real upper limit to state, hence LONG_MAX with the wording "1 or more".
    defaulted(count_option(app, "--frames", &target.request->bench_frames, "frames timed per scene", LONG_MAX, "1 or more"), "5");
    light_option(app, target);
}

void clock_options(CLI::App& app, OptionTarget& target) {
    // Range includes both of its ends, so PositiveNumber is what keeps 0 out, while 3600 itself is
    // allowed.
    defaulted(one(app.add_option("--seconds", target.request->clock_seconds,
                                 "how long to read, above 0 and at most 3600"),
                  "S")
                  ->transform(TRIMMED)
                  ->check(finite_number<double>())
                  ->check(bounded(CLI::PositiveNumber & CLI::Range(0.0, CLOCK_SECONDS_MAX),
                                  "above 0 and at most 3600")),
              "3");
}

void ab_options(CLI::App& app, OptionTarget& target) {
    // The lambda below captures this reference to the field inside the request, not a local copy,
    // so it stays valid after this function returns.
    ShaderAbRequest& ab = target.request->ab;
    shaders_option(app, &ab.shaders, "the other checkout's shaders folder")->required();
    // The size goes into the request's own width and height; check_figure copies it into ab
    // afterwards.
    size_option(app, target, "picture size", "128x72");
    defaulted(times_list(app, &ab.times, "scene times"), "15,45,75,105,135,165,195,225,255,285");
    scene_option(app, target, &ab.scene, "only this scene");
    defaulted(count_option(app, "--repeat", &ab.repeat, "draws of each program at each time", REPEAT_MAX, "from 1 to 1000"), "3");
    // Takes a word and is not a flag, so its default "no" passes through the same check and
    // callback as a given value.
    defaulted(one(app.add_option_function<std::string>(
                      "--glow-only", [&ab](const std::string& text) { ab.glow_only = text == "yes"; },
                      "compare only the glow"),
                  "yes|no")
                  ->check(quiet(CLI::IsMember({"yes", "no"}))),
              "no");
}

void light_options(CLI::App& app, OptionTarget& target) {
    LightCurveRequest& light = target.request->light_curve;
    size_option(app, target, "picture size", "160x90");
    // Each size is cleaned by DECIMAL before its range is checked, so "064" counts as 64. The
    // number of sizes is limited to 100 later, in check_figure.
    defaulted(list_option(app, "--faces", &light.faces, "N,N,...", "lamp map face sizes, 1 to 2048",
                          {DECIMAL, bounded(CLI::Range(1L, LIGHT_FACE_MAX), "from 1 to 2048")}),
              "32,64,96,128,192");
    defaulted(count_option(app, "--times", &light.times, "scene times a scene, spread over its stretches",
                           FIGURE_TIMES_MAX, "from 1 to 1000"),
              "12");
    scene_option(app, target, &light.scene, "only this scene");
    defaulted(count_option(app, "--repeat", &light.repeat, "timed draws of each light at each time", REPEAT_MAX,
                           "from 1 to 1000"), "3");
    stills_option(app, &light.stills,
                  "write exact | map final pictures side by side at four times a scene into DIR (an existing "
                  "folder)");
}

void profile_options(CLI::App& app, OptionTarget& target) {
    StageProfileRequest& profile = target.request->profile;
    size_option(app, target, "picture size", "160x90");
    scene_option(app, target, &profile.scene, "only this scene");
    // Left without a default, so the list is empty unless times are given.
    times_list(app, &profile.times,
               "scene times for every scene; without it, four per scene spread over where the timeline shows it");
    defaulted(count_option(app, "--repeat", &profile.repeat,
                           "timed pairs of each stage's copy and the full program at each time", REPEAT_MAX,
                           "from 1 to 1000"),
              "3");
}

void upscale_options(CLI::App& app, OptionTarget& target) {
    UpscaleRequest& upscale = target.request->upscale;
    size_option(app, target, "picture size", "320x180");
    // The default is half size where frame, frames and video use 1, which is why scale_option
    // leaves the default to its callers.
    defaulted(scale_option(app, &upscale.scale, "the scale the scene is drawn at, 0.25 to 1"), "0.5");
    defaulted(count_option(app, "--times", &upscale.times, "scene times a scene, spread over its stretches",
                           FIGURE_TIMES_MAX, "from 1 to 1000"),
              "4");
    scene_option(app, target, &upscale.scene, "only this scene");
    stills_option(app, &upscale.stills,
                  "write crops of the full-size scene, the composite's upscale and the bilinear one side by side, a "
                  "picture a scene, into DIR (an existing folder)");
}
