// The exporter's command line read in this process: each command into its values, its help
// and defaults, and every refusal as one short line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "direction/timeline.h"
#include "tools/export/commands.h"
#include "tools/export/request.h"

namespace {

// Builds an argument list shaped like the one main gets and hands it to parse_request, so the
// tests below can leave the program name out. The pointers in argv lead into the strings of words,
// which lives until the return. No null pointer closes the list as it would in main, so the parser
// has to go by the count alone.
ExportRequest parse(std::vector<std::string> words) {
    // This must come before the pointers are taken: inserting at the front moves the strings, and
    // pointers gathered earlier would be left dangling.
    words.insert(words.begin(), "vantorel-export");
    std::vector<const char*> argv;
    for (const auto& word : words) argv.push_back(word.c_str());
    return parse_request(static_cast<int>(argv.size()), argv.data(), scene_names);
}

TEST(ExportRequest, ReadsEachCommandIntoItsValues) {
    // The value after an option is taken as it stands even when it begins with a dash: "-2.5" is a
    // scene time and "-" an output, neither an unknown option.
    const ExportRequest frame =
        parse({"frame", "--time", "5", "--size", "64x36", "--target", "glow", "--scene", "mandelbox_fly",
               "--scene-time", "-2.5", "-o", "-"});
    EXPECT_EQ(frame.error, "");
    EXPECT_EQ(frame.command, Command::frame);
    // Exact comparison is sound here, because 5 and -2.5 have exact binary values and no rounding
    // can creep in.
    EXPECT_EQ(frame.time, 5.f);
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 36);
    EXPECT_EQ(frame.target, Target::glow);
    EXPECT_EQ(frame.scene, SCENE_MANDELBOX_FLY);
    EXPECT_EQ(frame.scene_time, -2.5f);
    EXPECT_EQ(frame.output, "-");

    const ExportRequest frames = parse({"frames", "--from", "0", "--to", "0.04", "--fps", "25", "-o", "d"});
    EXPECT_EQ(frames.error, "");
    // Both ends count for frames: 0.04 s at 25 a second is one step, so there are pictures at 0
    // and at 0.04, two in all. The video command below leaves its end out.
    EXPECT_EQ(frames.frame_count, 2);
    EXPECT_EQ(frames.width, 1920);
    // The literal is a float, so the time has to come back rounded to float. The double 0 + 1/25
    // would compare unequal to 0.04f once both were widened.
    EXPECT_EQ(frames_time(frames.from, frames.fps, 1), 0.04f);

    // video: every frame before the end time, so adjacent ranges share none.
    const ExportRequest video = parse({"video", "-o", "show.mp4"});
    EXPECT_EQ(video.error, "");
    EXPECT_EQ(video.command, Command::video);
    // Range and rate are compared with double literals. 0.42 has no exact binary form, so a start
    // kept as a float and widened again would fail here.
    EXPECT_EQ(video.from, 0.42);
    EXPECT_EQ(video.to, 196.0);
    EXPECT_EQ(video.fps, 60.0);
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    EXPECT_EQ(video.crf, 18);
    EXPECT_EQ(video.frame_count, 11735);  // 0.42 + 11734 / 60 = 195.98
    // The count is the span times the rate, rounded up, with the end left out. From 5 to 6 at 10 a
    // second gives 10, since frame 10 would fall on 6 itself; 0.71 s at 10 is 7.1 steps and gives
    // 8; a span of 0.006 steps still gives one picture. The last two rows meet at 60.42: rounding
    // noise in 60.42 - 0.42 must not turn 3600 into 3601, or the clips would share a picture.
    const struct {
        double from, to, fps;
        long frames;
    } clips[] = {{5, 6, 10, 10}, {0, 0.7, 10, 7}, {0, 0.71, 10, 8}, {0, 1, 3, 3}, {1, 1.0001, 60, 1},
                 {0.42, 60.42, 60, 3600}, {60.42, 120.42, 60, 3600}};
    for (const auto& c : clips)
        EXPECT_EQ(clip_frame_count(c.from, c.to, c.fps), c.frames) << c.from << " " << c.to << " " << c.fps;
    // 1e9 s at 60 a second would be 6e10 pictures. Such a request has no count at all; it is not
    // cut down to a limit.
    EXPECT_EQ(clip_frame_count(0, 1e9, 60), std::nullopt);
    // Zero is a real quality value and must not be mistaken for "not given", which would bring
    // back the default of 18.
    EXPECT_EQ(parse({"video", "--crf", "0", "--size", "2x2", "-o", "a.mkv"}).crf, 0);

    // Three forms a number may take: a leading minus that does not make it an option, blanks
    // around it, and 1e-40, which is too small for a normal float but is kept as the tiny value it
    // rounds to.
    const ExportRequest timeline = parse({"timeline", "-1", " 2 ", "1e-40"});
    EXPECT_EQ(timeline.error, "");
    EXPECT_EQ(timeline.times, (std::vector<float>{-1.f, 2.f, 1e-40f}));
    // The plain word may follow the option; the order on the command line is free.
    EXPECT_EQ(parse({"atlas", "-o", "x", "b"}).atlas, 'b');
    EXPECT_EQ(parse({"bench", "--frames", "7"}).bench_frames, 7);
    EXPECT_EQ(parse({"clock"}).clock_seconds, 3.0);
    // 3600 is taken while 3601 is among the refusals further down, so the upper end belongs to the
    // range.
    EXPECT_EQ(parse({"clock", "--seconds", "3600"}).clock_seconds, 3600.0);
    // The values of ab go into a record of their own inside the request. That is why its size can
    // default to 128 wide while the size shared by frame, frames and video stays at 1920. Times
    // are a list split at commas, and an entry may be negative.
    const ExportRequest ab = parse({"ab", "--shaders", "../other/shaders", "--size", "32x18", "--times",
                                    "1.5,-2,300", "--scene", "spheregrid_lights", "--repeat", "2"});
    EXPECT_EQ(ab.error, "");
    EXPECT_EQ(ab.ab.shaders, "../other/shaders");
    EXPECT_EQ(ab.ab.width, 32);
    EXPECT_EQ(ab.ab.height, 18);
    EXPECT_EQ(ab.ab.times, (std::vector<float>{1.5f, -2.f, 300.f}));
    EXPECT_EQ(ab.ab.scene, SCENE_SPHEREGRID_LIGHTS);
    EXPECT_EQ(ab.ab.repeat, 2);
    EXPECT_EQ(parse({"ab", "--shaders", "s"}).ab.width, 128);
    // The folder is the one thing ab cannot do without; leaving it out is an error rather than a
    // default.
    EXPECT_NE(parse({"ab"}).error, "");
    // An empty entry between two commas refuses the list instead of being skipped.
    EXPECT_NE(parse({"ab", "--shaders", "s", "--times", "1,,2"}).error, "");
    const ExportRequest profile = parse({"profile", "--size", "48x27", "--scene", "mandelbox_fly", "--times",
                                         "3,-1.5", "--repeat", "5"});
    EXPECT_EQ(profile.error, "");
    EXPECT_EQ(profile.command, Command::profile);
    EXPECT_EQ(profile.profile.width, 48);
    EXPECT_EQ(profile.profile.height, 27);
    EXPECT_EQ(profile.profile.scene, SCENE_MANDELBOX_FLY);
    EXPECT_EQ(profile.profile.times, (std::vector<float>{3.f, -1.5f}));
    EXPECT_EQ(profile.profile.repeat, 5);
    // Without options: every scene at the timeline's own times, 160x90, three pairs.
    const ExportRequest plain_profile = parse({"profile"});
    EXPECT_EQ(plain_profile.error, "");
    // The record is compared whole. The empty list and the -1 are the marks for "the timeline's
    // own times" and "every scene", so code that reads them must test for these before using them
    // as values.
    EXPECT_EQ(plain_profile.profile, (StageProfileRequest{160, 90, {}, -1, 3}));
    EXPECT_EQ(parse({"--help"}).command, Command::help);
    // No words at all ask for the usage without being an error. A refused line also ends as
    // Command::usage, so the empty error text is what tells the two apart.
    EXPECT_EQ(parse({}).command, Command::usage);
    EXPECT_EQ(parse({}).error, "");

    // The light: exact unless asked, on each command that draws the show.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"frame", "--time", "5", "-o", "f.png"},
             {"frames", "--from", "0", "--to", "1", "--fps", "2", "-o", "d"},
             {"video", "-o", "c.mkv"},
             {"bench"}}) {
        EXPECT_EQ(parse(words).light, Light::exact) << words[0];
        // Both names are given explicitly, so the default's own name is known to be accepted too
        // and not just implied by silence.
        for (const auto& [value, light] : {std::pair{"map", Light::map}, std::pair{"exact", Light::exact}}) {
            std::vector<std::string> asking = words;
            // The option goes after the finished command line, behind -o, which also shows that
            // nothing depends on its place.
            asking.insert(asking.end(), {"--light", value});
            const ExportRequest request = parse(asking);
            EXPECT_EQ(request.error, "") << words[0] << " --light " << value;
            EXPECT_EQ(request.light, light) << words[0] << " --light " << value;
        }
    }
    // 2048 and 1 are accepted sizes, while 2049 and 0 are refused below, so both ends belong to
    // the range. The list keeps the order given and is not sorted. Here --times is a count with
    // 1000 as its largest value, unlike the list of times that ab and profile take.
    const ExportRequest light = parse({"light", "--size", "32x18", "--faces", "16,2048,1", "--times", "1000",
                                       "--scene", "mandelbox_fly", "--repeat", "2", "--stills", "out"});
    EXPECT_EQ(light.error, "");
    EXPECT_EQ(light.command, Command::light);
    // The size of the light command sits in the request itself, while its remaining options are
    // gathered in light_curve.
    EXPECT_EQ(light.width, 32);
    EXPECT_EQ(light.height, 18);
    EXPECT_EQ(light.light_curve.faces, (std::vector<int>{16, 2048, 1}));
    EXPECT_EQ(light.light_curve.times, 1000);
    EXPECT_EQ(light.light_curve.scene, SCENE_MANDELBOX_FLY);
    EXPECT_EQ(light.light_curve.repeat, 2);
    EXPECT_EQ(light.light_curve.stills, "out");
    EXPECT_EQ(parse({"light"}).light_curve.scene, -1);  // every scene
    EXPECT_EQ(parse({"light"}).light_curve.stills, "");

    // The scale: 1 unless asked, on each command that draws the show, both ends of its range
    // taken as written.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"frame", "--time", "5", "-o", "f.png"},
             {"frames", "--from", "0", "--to", "1", "--fps", "2", "-o", "d"},
             {"video", "-o", "c.mkv"}}) {
        EXPECT_EQ(parse(words).scale, 1.f) << words[0];
        // The values include both ends of the range, 0.25 and 1, a number with blanks around it
        // and no leading zero, and 0.42, which has to round to the same float as the literal.
        for (const auto& [value, scale] : {std::pair{"0.25", .25f}, std::pair{" .5 ", .5f}, std::pair{"1", 1.f},
                                           std::pair{"0.42", .42f}}) {
            std::vector<std::string> asking = words;
            asking.insert(asking.end(), {"--scale", value});
            const ExportRequest request = parse(asking);
            EXPECT_EQ(request.error, "") << words[0] << " --scale " << value;
            EXPECT_EQ(request.scale, scale) << words[0] << " --scale " << value;
        }
    }
    const ExportRequest upscale = parse({"upscale", "--size", "32x18", "--scale", "0.3", "--times", "7", "--scene",
                                         "spherical_slicing_interleave", "--stills", "figures"});
    EXPECT_EQ(upscale.error, "");
    EXPECT_EQ(upscale.command, Command::upscale);
    // As with light, --times is a number of times and not a list. The record is compared whole, so
    // a value that landed in a neighbouring field would show.
    EXPECT_EQ(upscale.upscale, (UpscaleRequest{32, 18, .3f, 7, SCENE_SPHERICAL_SLICING_INTERLEAVE, "figures"}));
    EXPECT_EQ(parse({"upscale"}).upscale, (UpscaleRequest{320, 180, .5f, 4, -1, ""}));
}

TEST(ExportRequest, EveryCommandExplainsItsOptionsWithHelp) {
    // For each command, the options its help must name. An empty list, as for timeline, means that
    // only the help request itself is checked.
    const struct {
        const char* command;
        std::vector<const char*> options;
    } commands[] = {
        {"frame", {"--time", "--size", "--target", "--scene", "--scene-time", "--light", "--scale", "-o"}},
        {"frames", {"--from", "--to", "--fps", "--size", "--light", "--scale", "-o"}},
        {"video", {"--from", "--to", "--fps", "--size", "--crf", "--part", "--light", "--scale", "-o"}},
        {"join", {"-o"}},
        {"timeline", {}},
        {"audio", {"-o"}},
        {"atlas", {"-o"}},
        {"bench", {"--size", "--frames", "--light"}},
        {"clock", {"--seconds"}},
        {"ab", {"--shaders", "--size", "--times", "--scene", "--repeat", "--glow-only"}},
        {"profile", {"--size", "--scene", "--times", "--repeat"}},
        {"light", {"--size", "--faces", "--times", "--scene", "--repeat", "--stills"}},
        {"upscale", {"--size", "--scale", "--times", "--scene", "--stills"}},
    };
    for (const auto& c : commands) {
        // Help wins over missing or bad values, wherever it stands among the options.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{c.command, "--help"}, {c.command, "--size", "0x0", "-h"}}) {
            const ExportRequest request = parse(words);
            // The second call passes a bad --size before -h. That proves something only for
            // commands that have the option; elsewhere --size belongs to another command and is
            // refused even beside help, as the end of this test checks with --frames.
            const bool takes_size =
                std::find_if(c.options.begin(), c.options.end(), [](const char* o) { return std::string(o) == "--size"; }) !=
                c.options.end();
            // In the first call words[1] is "--help", so that one runs for every command; just the
            // second can be skipped.
            if (words[1] == "--size" && !takes_size) continue;
            EXPECT_EQ(request.error, "") << c.command;
            EXPECT_EQ(request.command, Command::help) << c.command;
            // The blank after the name keeps a longer option from standing in for a shorter one:
            // "--scene-time" does not contain "--scene ", nor "--times" contain "--time ".
            for (const char* option : c.options)
                EXPECT_NE(request.help.find(std::string(option) + " "), std::string::npos) << c.command << option;
        }
    }
    const ExportRequest top = parse({"--help"});
    for (const auto& c : commands) EXPECT_NE(top.help.find(c.command), std::string::npos) << c.command;

    // Stray words next to help, and options of another command, are still refused.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"frame", "--help", "junk"}, {"audio", "--frames", "3", "--help"}, {"-h", "x"}})
        EXPECT_NE(parse(words).error, "") << words[0];

}

// Reads the defaults out of each help text, gives every one of them explicitly and expects the
// same request as without it. A default changed in the parser but not in the help, or the other
// way round, makes the two records differ.
TEST(ExportRequest, EveryDefaultTheHelpStatesIsTheOneUsed) {
    // Each command with what it needs besides the options with defaults.
    const std::vector<std::vector<std::string>> commands = {
        {"frame", "--time", "5", "-o", "f.png"}, {"frames", "--from", "0", "--to", "1", "--fps", "2", "-o", "d"},
        {"video", "-o", "c.mkv"}, {"join", "p.mkv", "-o", "c.mkv"}, {"timeline"}, {"audio", "-o", "a.wav"},
        {"atlas", "a", "-o", "a.png"}, {"bench"}, {"clock"}, {"ab", "--shaders", "s"}, {"profile"}, {"light"},
        {"upscale"}};
    std::vector<std::string> stated;
    for (const std::vector<std::string>& words : commands) {
        const ExportRequest plain = parse(words);
        // Stops the test, because a refused line would leave nothing sensible to compare the
        // explicit defaults with.
        ASSERT_EQ(plain.error, "") << words[0];
        std::vector<std::string> asking = {words[0], "--help"};
        std::istringstream help(parse(asking).help);
        // An option's line: its name first, "(default X)" at its end.
        for (std::string line; std::getline(help, line);) {
            // For a line ending in "(default 18)", at is the position of the bracket. The opening
            // text is 9 characters long, so the value starts at at + 9; the closing bracket stands
            // at at + 11, which leaves a length of 2 and the value "18".
            const size_t at = line.find("(default ");
            std::istringstream fields(line);
            std::string option;
            fields >> option;
            // Lines that state no default are passed over, and so are lines whose first word is
            // not an option; rfind with position 0 is a test for a prefix.
            if (at == std::string::npos || option.rfind("-", 0) != 0) continue;
            const std::string value = line.substr(at + 9, line.find(')', at) - at - 9);
            std::vector<std::string> given = words;
            // Appending is enough, since the lists above hold just what each command needs, and
            // none of those options is one with a default to repeat.
            given.insert(given.end(), {option, value});
            const ExportRequest explicit_default = parse(given);
            EXPECT_EQ(explicit_default.error, "") << words[0] << " " << option << " " << value;
            EXPECT_TRUE(explicit_default == plain) << words[0] << ": the help says " << option << " defaults to " << value
                                                   << ", the command uses something else";
            // Kept for the list below. If the help stopped stating defaults, or their wording
            // changed, the loop above would find nothing and pass; the names expected there catch
            // that.
            stated.push_back(words[0] + " " + option + " " + value);
        }
    }
    // The ones people read most, as the README also gives them.
    for (const char* expected : {"ab --repeat 3", "ab --size 128x72", "video --crf 18", "video --from 0.42",
                                 "video --to 196", "video --fps 60", "bench --frames 5", "clock --seconds 3",
                                 "profile --size 160x90", "profile --repeat 3", "frame --light exact",
                                 "bench --light exact", "frame --scale 1", "video --scale 1", "upscale --scale 0.5",
                                 "upscale --size 320x180", "upscale --times 4"})
        EXPECT_NE(std::find(stated.begin(), stated.end(), expected), stated.end()) << expected;
}

// Extreme input that no shell line would easily produce: no arguments, missing values, line
// breaks, a megabyte of digits, spans that overflow a double. The test does not fix which of them
// are refused, just that the outcome is either a usable record or a short message on one line.
TEST(ExportRequest, AnyArgumentsGiveARecordOrOneShortLine) {
    // 1 << 20 is 1,048,576 digits. The rows below hold pointers into this string and huge_size, so
    // both have to outlive the loop.
    const std::string huge(1 << 20, '7');
    const std::string huge_size = huge + "x1";
    const std::vector<std::vector<const char*>> argvs = {
        {},
        {"vantorel-export", ""},
        {"vantorel-export", "frame", "-o"},
        {"vantorel-export", "frame", "--time"},
        {"vantorel-export", "timeline", huge.c_str()},
        {"vantorel-export", "timeline", "1\n2"},
        {"vantorel-export", "frame", "--time", "5", "--scene", "x\ny", "--scene-time", "1", "-o", "f"},
        {"vantorel-export", "frames", "--from", "-1e300", "--to", "1e300", "--fps", "1e300", "-o", "d"},
        {"vantorel-export", "frames", "--from", "0", "--to", "1", "--fps", "1e-320", "-o", "d"},
        {"vantorel-export", "bench", "--frames", huge.c_str()},
        {"vantorel-export", "frame", "--size", huge_size.c_str(), "--time", "1", "-o", "f"},
        {"vantorel-export", huge.c_str()},
    };
    for (const auto& argv : argvs) {
        // Calls the parser directly, because parse() above adds a program name and could not
        // produce an empty argument list.
        const ExportRequest request = parse_request(static_cast<int>(argv.size()), argv.data(), scene_names);
        // An argument quoted in a message may contain a line break, as "1\n2" does; it must not
        // reach the message as one.
        EXPECT_EQ(request.error.find('\n'), std::string::npos) << request.error;
        // With an argument of a million characters this bound means a message may quote no more
        // than a piece of it. The text shown on failure is cut for the same reason.
        EXPECT_LT(request.error.size(), 200u) << request.error.substr(0, 200);
        // From -1e300 to 1e300 at 1e300 a second the product overflows to infinity, and a rate of
        // 1e-320 is nearly zero. Should such a range be accepted, its count still has to lie
        // between 1 and FRAMES_MAX, since it sets how many pictures are made.
        if (request.error.empty() && request.command == Command::frames) {
            EXPECT_GE(request.frame_count, 1);
            EXPECT_LE(request.frame_count, FRAMES_MAX);
        }
    }
    // With a count of 0 the array must not be touched, so a null pointer is fine.
    EXPECT_EQ(parse_request(0, nullptr, scene_names).command, Command::usage);
}

TEST(ExportRequest, BadInputIsRefusedInOneLine) {
    // One command line in each string, split at blanks below, so no case here can hold an empty
    // word or a word with a blank in it. Many lie just past a bound whose last good value is
    // accepted elsewhere: --seconds 3601 against 3600, --faces 2049 against 2048, --scale 1.01
    // against 1. Others check that an option known to one command is refused by another, such as
    // bench --scale.
    const char* const cases[] = {
        "frame --time 5 --size 64x36 --target nowhere -o f.png",
        "frame --time 5 --size 64x36 --target 1 -o f.png",  // a name, not the value it stands for
        "frame --time 5 --size 0x36 -o f.png",
        "frame --time 5 --size -64x36 -o f.png",
        "frame --time 5 --size 64 -o f.png",
        "frame --time 5 --size 99999999999999999999x36 -o f.png",
        "frame --time 5 --size 16385x36 -o f.png",
        "frame --time five --size 64x36 -o f.png",
        "frame --time 1e39 --size 64x36 -o f.png",
        "frame --time nan --size 64x36 -o f.png",
        "frame --time 5 --scene no_such_scene --scene-time 3 -o f.png",
        "frame --time 5 --scene 1 --scene-time 3 -o f.png",
        "frame --time 5 --scene mandelbox_fly -o f.png",
        "frame --time 5 --scene-time 3 -o f.png",
        "frame --time 5 --size 64x36 --frobnicate 1 -o f.png",
        "frame 64x36 --time 5 --size 8x8 -o f.png",  // a stray word, once ignored
        "frame --time 5 --size 3x8 --target glow -o f.png",
        "frame --time 5 --size 64x36 --light bogus -o f.png",
        "frame --time 5 --size 64x36 --light Map -o f.png",
        "frame --time 5 --size 64x36 -o",
        "frame --size 64x36 -o f.png",
        "frames --from 0 --to 1 --fps 1 --light shadow -o d",
        "video --to 1 --light -o c.mp4",  // the value missing: -o is taken for it
        "frame --time 5 --size 64x36 --scale 0.2 -o f.png",
        "frame --time 5 --size 64x36 --scale 1.01 -o f.png",
        "frame --time 5 --size 64x36 --scale 0 -o f.png",
        "frame --time 5 --size 64x36 --scale -0.5 -o f.png",
        "frame --time 5 --size 64x36 --scale nan -o f.png",
        "frame --time 5 --size 64x36 --scale half -o f.png",
        "frame --time 5 --size 64x36 --scale 50% -o f.png",
        "frames --from 0 --to 1 --fps 1 --scale inf -o d",
        "video --to 1 --scale 2 -o c.mp4",
        "frames --from 3 --to 1 --fps 1 -o d",
        "frames --from 0 --to 1 --fps 0 -o d",
        "frames --from 0 --to 1e20 --fps 1 -o d",
        "frames --from 0 --to 1 --fps inf -o d",
        "frames --from 0 --to 1e300 --fps 1 -o d",
        "frames --from 0 --to 1e39 --fps 1 -o d",  // finite as a double, not as a demo time
        "frames junk --from 0 --to 1 --fps 1 -o d",
        "frames --from 0 --to 1 --fps 1 -o -",
        "video --crf 52 -o c.mp4",
        "video --crf 1.5 -o c.mp4",
        "video --part 0/2 -o c.mkv",
        "video --part 3/2 -o c.mkv",
        "video --part 1/ -o c.mkv",
        "video --part 12 -o c.mkv",
        "video --part 1/2 -o c.mp4",
        "video --size 63x36 -o c.mp4",
        "video --fps 1001 -o c.mp4",
        "video --from 5 --to 5 -o c.mp4",
        "video -o c.avi",
        "video -o -",
        "join -o c.mkv",
        "join p.mkv -o -",
        "audio junk -o a.wav",
        "audio",
        "atlas c -o a.png",
        "atlas a b -o a.png",
        "atlas -o a.png",
        "bench --frames 1 -o b",  // bench, clock and timeline write no file
        "teleport -o t",
        "bench junk --size 8x8 --frames 1",
        "bench --frames 0",
        "bench --frames 1.5",
        "bench --frames 99999999999999999999",
        "clock --seconds 0",
        "clock --seconds 3601",
        "clock --seconds -1",
        "clock --seconds nan",
        "clock junk",
        "timeline 12abc",
        "timeline --size 8x8",
        "--help junk",
        "frame --help junk",
        "audio --frames 3 --help",
        "-h x",
        "profile --repeat 0",
        "profile --repeat 1001",
        "profile --times 1,,2",
        "profile --times five",
        "profile --scene nowhere",
        "profile --size 160",
        "profile junk",
        "profile --shaders s",
        "profile --frames 3",
        "profile --light map",
        "bench --light none",
        "light --faces 0",
        "light --faces 2049",
        "light --faces 16,,32",
        "light --faces 16,",
        "light --faces 8x8",
        "light --times 0",
        "light --times 1001",
        "light --scene nowhere",
        "light --repeat 0",
        "light --repeat 1001",
        "light --size 0x9",
        "light --light map",
        "light junk",
        "ab",
        "ab --shaders s --light map",
        "ab --shaders s --glow-only maybe",
        "ab --shaders s --times 1,,2",
        "ab --shaders=",
        "upscale --scale 0.24",
        "upscale --scale 1e9",
        "upscale --scale",
        "upscale --times 0",
        "upscale --times 1001",
        "upscale --scene nowhere",
        "upscale --stills=",
        "upscale --light map",
        "upscale junk",
        "bench --scale 0.5",
        "light --scale 0.5",
    };
    for (const char* args : cases) {
        std::vector<std::string> words;
        std::istringstream in(args);
        for (std::string word; in >> word;) words.push_back(word);
        const ExportRequest request = parse(words);
        EXPECT_NE(request.error, "") << args;
        EXPECT_EQ(request.error.find('\n'), std::string::npos) << args << ": " << request.error;
        // A refusal also resets the command, so code that looked at the command and overlooked the
        // error would still not run a half-read request.
        EXPECT_EQ(request.command, Command::usage) << args;
    }
    // Lists longer than their bounds.
    std::string times = "1", faces = "8";
    // Starting from one entry, this makes 1001 times, and the next line makes 101 face sizes: each
    // list is one longer than allowed.
    for (int i = 0; i < 1000; ++i) times += ",1";
    for (int i = 0; i < 100; ++i) faces += ",8";
    EXPECT_EQ(parse({"ab", "--shaders", "s", "--times", times}).error, "more than 1000 times");
    EXPECT_EQ(parse({"profile", "--times", times}).error, "more than 1000 times");
    EXPECT_EQ(parse({"light", "--faces", faces}).error, "more than 100 face sizes");
    // Dropping the first two characters, "1,", leaves exactly 1000 times. That length is accepted,
    // so the limit itself is within the range.
    EXPECT_EQ(parse({"profile", "--times", times.substr(2)}).error, "");
}

// The usage names every command of the table, in its order, and nothing else.
TEST(ExportRequest, TheUsageListsTheCommandTable) {
    std::istringstream usage(request_usage());
    std::vector<std::string> named;
    // The prefix, two blanks, the program's name and one blank, is 18 characters long, so the
    // command's name runs from position 18 to the next blank. If no blank follows, the length
    // becomes huge and substr takes the rest of the line.
    for (std::string line; std::getline(usage, line);)
        if (line.rfind("  vantorel-export ", 0) == 0) named.push_back(line.substr(18, line.find(' ', 18) - 18));
    std::vector<std::string> table;
    for (const ExportCommand& row : export_commands()) table.push_back(row.name);
    // Comparing whole lists catches a missing name, an extra one and a changed order at once.
    EXPECT_EQ(named, table);
    // Compares addresses and not contents: export_command has to return the row of the one shared
    // table, and export_commands has to hand out that same table at each call. Two rows with the
    // same command value would fail here as well.
    for (const ExportCommand& row : export_commands()) EXPECT_EQ(&export_command(row.command), &row) << row.name;
}

// Each command of the table has a seed of its own name in the fuzz corpus (its words split
// at NUL bytes, as the fuzz target splits them), and the parser takes it as that command.
TEST(ExportRequest, EveryCommandHasAFuzzSeedItAccepts) {
    for (const ExportCommand& row : export_commands()) {
        // Binary mode, because the words are separated by NUL bytes and must arrive unchanged. A
        // new row in the table needs a seed file of its name, or the check on the next line stops
        // the test.
        std::ifstream in(std::string(VANTOREL_EXPORT_SEEDS) + "/" + row.name, std::ios::binary);
        ASSERT_TRUE(in) << "no seed for " << row.name;
        std::vector<std::string> words;
        // A NUL after the last word ends that word and adds no empty one. The seeds leave out the
        // program's name, which parse() puts in front.
        for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
        const ExportRequest request = parse(words);
        EXPECT_EQ(request.error, "") << row.name;
        EXPECT_EQ(request.command, row.command) << row.name;
    }
}

}  // namespace
