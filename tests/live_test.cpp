// The live view's logic without a window: time arithmetic, the command line, the
// assembler's record of where each line came from, and compiler logs told in those lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "shaders/glsl_assembly.h"
#include "tools/live/compile_log.h"
#include "tools/live/live_keys.h"
#include "tools/live/live_options.h"
#include "tools/live/live_pace.h"
#include "tools/live/live_time.h"
#include "tools/live/shader_watch.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t LAST = static_cast<int64_t>(SOUNDTRACK_FRAMES);

fs::path fresh_folder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string("live_test_") + name + "_" +
                                                          std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LiveTime, GridStepsAreWholeFramesOfTheShowsTempo) {
    // 60/140 s at 44,100 frames a second; a section is the show's 13.7142857 s.
    EXPECT_EQ(FRAMES_PER_BEAT * 140, 60 * 44100);
    EXPECT_NEAR(static_cast<double>(FRAMES_PER_SECTION) / 44100, 13.7142857, 1e-7);
    EXPECT_NEAR(static_cast<double>(FRAMES_PER_BAR) / 44100, 1.7142857, 1e-7);
    EXPECT_EQ(DEMO_TIME_OFFSET_FRAMES, position_for_demo_time(0.84));
}

TEST(LiveTime, JogsMoveByExactlyTheirStepWithinTheSoundtrack) {
    struct Case {
        int64_t from, step;
        int steps;
        int64_t to;
    } cases[] = {
        {1000000, FRAMES_PER_BEAT, 1, 1018900},
        {1000000, FRAMES_PER_BEAT, -1, 981100},
        {1000000, FRAMES_PER_BAR, 1, 1075600},
        {1000000, FRAMES_PER_SECTION, -1, 395200},
        {10000, FRAMES_PER_BAR, -1, 0},           // not before the first frame
        {LAST - 5, FRAMES_PER_BEAT, 1, LAST},     // nor past the last
        {0, FRAMES_PER_SECTION, 3, 3 * FRAMES_PER_SECTION},
    };
    for (const Case& c : cases) EXPECT_EQ(jog(c.from, c.step, c.steps), c.to) << c.from << " " << c.step;
}

TEST(LiveTime, DemoTimeAndPositionMeetAtEveryWholeMillisecond) {
    for (double t : {0.42, 1.0, 13.714, 62.0, 109.714, 195.999}) {
        const int64_t position = position_for_demo_time(t);
        EXPECT_NEAR(demo_time_from_frames(static_cast<uint64_t>(position)), t, 1.5e-3) << t;
    }
    EXPECT_EQ(position_for_demo_time(0.0), 0);
    EXPECT_EQ(position_for_demo_time(-5.0), 0);
    EXPECT_EQ(position_for_demo_time(1e9), LAST);
    EXPECT_EQ(position_for_demo_time(std::nan("")), 0);
}

TEST(LiveTime, BarsAndBeatsCountFromDemoTimeZero) {
    struct Case {
        int64_t position, bar;
        int beat;
    } cases[] = {
        {0, 1, 1},                                          // demo time 0.42 lies in the first beat
        {FRAMES_PER_BEAT - DEMO_TIME_OFFSET_FRAMES - 1, 1, 1},         // the last frame of beat 1
        {FRAMES_PER_BEAT - DEMO_TIME_OFFSET_FRAMES, 1, 2},             // demo time 60/140 exactly
        {FRAMES_PER_BAR - DEMO_TIME_OFFSET_FRAMES, 2, 1},
        {FRAMES_PER_SECTION - DEMO_TIME_OFFSET_FRAMES + 3 * FRAMES_PER_BEAT, 9, 4},
    };
    for (const Case& c : cases) {
        const BarBeat bb = bar_beat(c.position);
        EXPECT_EQ(bb.bar, c.bar) << c.position;
        EXPECT_EQ(bb.beat, c.beat) << c.position;
    }
}

TEST(LiveTime, SectionLoopHoldsTheSectionOfThePosition) {
    // Demo time 62 lies in the fifth section (54.857 to 68.571).
    const Loop loop = section_loop(position_for_demo_time(62.0));
    EXPECT_TRUE(loop.on);
    EXPECT_EQ(loop.in, 4 * FRAMES_PER_SECTION - DEMO_TIME_OFFSET_FRAMES);
    EXPECT_EQ(loop.out, 5 * FRAMES_PER_SECTION - DEMO_TIME_OFFSET_FRAMES);
    // The first section starts before the sound: its loop starts at the first frame.
    EXPECT_EQ(section_loop(5).in, 0);
    EXPECT_EQ(section_loop(5).out, FRAMES_PER_SECTION - DEMO_TIME_OFFSET_FRAMES);
    // The last ends with the soundtrack.
    EXPECT_EQ(section_loop(LAST).out, LAST);
    EXPECT_LE(section_loop(LAST).in, LAST);

    EXPECT_EQ(loop_wrap(loop, loop.out - 1), loop.out - 1);
    EXPECT_EQ(loop_wrap(loop, loop.out), loop.in);
    EXPECT_EQ(loop_wrap(loop, loop.out + 999), loop.in);
    EXPECT_EQ(loop_wrap(loop, loop.in - 10), loop.in - 10);  // before it: plays into it
    EXPECT_EQ(loop_wrap(Loop{}, loop.out), loop.out);
    EXPECT_EQ(loop_wrap(Loop{true, 500, 500}, 600), 600);    // an empty loop holds nothing
}

TEST(LiveKeys, EachKeyAsksForItsAction) {
    struct Case {
        PressedKey press;
        LiveAction action;
        int64_t step;
        int steps;
        const char* name;
    };
    const Case cases[] = {
        {{Key::left}, LiveAction::jog, FRAMES_PER_BEAT, -1, "beat back"},
        {{Key::right, true, false}, LiveAction::jog, FRAMES_PER_BAR, 1, "bar on"},
        {{Key::left, false, true}, LiveAction::jog, FRAMES_PER_SECTION, -1, "section back"},
        {{Key::right, true, true}, LiveAction::jog, FRAMES_PER_SECTION, 1, "section on"},  // Ctrl wins
        {{Key::page_up, true, false}, LiveAction::jog, FRAMES_PER_SECTION, -1, "section back"},
        {{Key::page_down}, LiveAction::jog, FRAMES_PER_SECTION, 1, "section on"},
        {{Key::space, true, true}, LiveAction::play_pause, 0, 0, nullptr},
        {{Key::home}, LiveAction::home, 0, 0, nullptr},
        {{Key::l}, LiveAction::loop_section, 0, 0, nullptr},
        {{Key::i}, LiveAction::loop_in, 0, 0, nullptr},
        {{Key::o, true, false}, LiveAction::loop_out, 0, 0, nullptr},
        {{Key::tab}, LiveAction::toggle_panel, 0, 0, nullptr},
        {{Key::f1}, LiveAction::toggle_panel, 0, 0, nullptr},
        {{Key::s}, LiveAction::still, 0, 0, nullptr},
        {{Key::f12}, LiveAction::still, 0, 0, nullptr},
        {{Key::m}, LiveAction::toggle_light, 0, 0, nullptr},
        {{Key::m, true, true}, LiveAction::toggle_light, 0, 0, nullptr},
        {{Key::p}, LiveAction::pin_scale, 0, 0, nullptr},
        {{Key::p, false, true}, LiveAction::pin_scale, 0, 0, nullptr},
        {{Key::other}, LiveAction::none, 0, 0, nullptr},
        {{Key::escape}, LiveAction::none, 0, 0, nullptr},  // the platform's quit, not the view's
    };
    for (const Case& c : cases) {
        const LiveKeyAction a = live_key_action(c.press);
        SCOPED_TRACE(static_cast<int>(c.press.key));
        EXPECT_EQ(a.action, c.action);
        EXPECT_EQ(a.step, c.step);
        EXPECT_EQ(a.steps, c.steps);
        EXPECT_STREQ(a.name, c.name);
    }
}

TEST(LivePace, ThePinKeyGoesRoundItsScales) {
    float pinned = 0.f;
    std::vector<float> seen;
    for (int press = 0; press < 5; ++press) seen.push_back(pinned = next_pinned_scale(pinned));
    EXPECT_EQ(seen, (std::vector<float>{1.f, .75f, .5f, .25f, 0.f}));
    EXPECT_EQ(next_pinned_scale(.6f), 0.f);  // a scale off the round: back to the pace keeper
}

TEST(LivePace, TheStillsScaleIsWrittenAsTheExporterReadsIt) {
    struct Case {
        float scale;
        const char* text;
        const char* option;
    } cases[] = {
        {1.f, "1", ""},
        {.999f, "1", ""},  // rounds to the full size
        {.9f, "0.9", " --scale 0.9"},
        {.75f, "0.75", " --scale 0.75"},
        {.5f, "0.5", " --scale 0.5"},
        {.42f, "0.42", " --scale 0.42"},
        {.25f, "0.25", " --scale 0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_text(c.scale), c.text) << c.scale;
        EXPECT_EQ(scale_option(c.scale), c.option) << c.scale;
    }
}

// Frames fed to the live view's pace keeper as the frame loop feeds them: a tag taken when
// the frame is drawn, its GPU time taken in with that tag (here at once, 1/60 s apart).
struct PaceRun {
    LivePace live;
    double seconds = 0.;
    void frames(int count, double full_size_ms, int shot = 0, bool map_light = false) {
        for (int i = 0; i < count; ++i) {
            const uint32_t tag = live_pace_tag(live, shot, map_light);
            const float s = live_scale(live);
            live_pace_sample(&live, tag, full_size_ms * s * s, seconds);
            seconds += 1. / 60.;
        }
    }
};

TEST(LivePace, TheKeeperChoosesTheScaleUnlessItIsPinned) {
    // A budget of 20 ms (target 18), frames that take 40 ms at the full size: the scale the
    // last three frames predict to fit is 0.64 (40 * .4096 = 16.4 ms; 0.74 would take 21.9).
    PaceRun run{live_pace_start(20., true)};
    EXPECT_EQ(live_scale(run.live), 1.f);
    EXPECT_DOUBLE_EQ(pace_target_ms(run.live.pace), 18.);
    run.frames(3, 40.);
    EXPECT_EQ(live_scale(run.live), .64f);

    // Pinned, frames of any time leave the keeper where it was; unpinned, it takes over again.
    run.live.pinned = .25f;
    EXPECT_EQ(live_scale(run.live), .25f);
    run.frames(120, 1000.);
    run.live.pinned = 0.f;
    EXPECT_EQ(live_scale(run.live), .64f);

    // Light frames for a while: back up rung by rung to the full size, and no further (the
    // light is the maker's, so the keeper's exact-light step is never taken).
    run.frames(600, 5.);
    EXPECT_EQ(live_scale(run.live), 1.f);
    EXPECT_EQ(run.live.pace.step, 1);
}

TEST(LivePace, ANewShotOrLightIsAMomentToReaim) {
    for (const bool new_light : {false, true}) {
        SCOPED_TRACE(new_light ? "light" : "shot");
        PaceRun run{live_pace_start(20., true)};
        run.frames(3, 40.);
        ASSERT_EQ(live_scale(run.live), .64f);
        // Light frames of the next shot (or with the map light): within three frames the
        // full size again, without waiting a second of frames under.
        run.frames(3, 10., new_light ? 0 : 1, new_light);
        EXPECT_EQ(live_scale(run.live), 1.f);
    }
}

TEST(LivePace, WithoutGpuTimesOnlyAPinChangesTheScale) {
    PaceRun run{live_pace_start(20., false)};
    run.frames(60, 1000.);
    EXPECT_EQ(live_scale(run.live), 1.f);
    run.live.pinned = .5f;
    EXPECT_EQ(live_scale(run.live), .5f);
}

TEST(LiveOptions, ReadsSizeAndFolderAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> words;
        bool ok;
        int width, height;
        const char* shaders;
    } cases[] = {
        {{}, true, 1920, 1080, ""},
        {{"640x360"}, true, 640, 360, ""},
        {{"--shaders", "/tmp/s", "320x180"}, true, 320, 180, "/tmp/s"},
        {{"--shaders=/x"}, true, 1920, 1080, "/x"},
        {{"0640x0360"}, true, 640, 360, ""},  // the exporter's --size reads it so too
        {{"--help"}, true, 1920, 1080, ""},
        {{"--help", "fullscreen"}, false, 0, 0, ""},
        {{"--shaders"}, false, 0, 0, ""},
        {{"--shaders="}, false, 0, 0, ""},
        {{"0x360"}, false, 0, 0, ""},
        {{"640x"}, false, 0, 0, ""},
        {{"16385x10"}, false, 0, 0, ""},
        {{"640x360", "320x180"}, false, 0, 0, ""},
        {{"--size"}, false, 0, 0, ""},
        {{"fullscreen"}, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LiveOptions options;
        std::string error;
        const bool ok = live_options_read(static_cast<int>(c.words.size()), c.words.data(), &options, &error);
        EXPECT_EQ(ok, c.ok) << (c.words.empty() ? "" : c.words[0]);
        if (!ok || !c.ok) {
            EXPECT_EQ(error.empty(), ok);
            continue;
        }
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
        EXPECT_EQ(options.shaders, c.shaders);
    }
}

// top.glsl: version, a line, an include of common/a.glsl (which includes b.glsl), a line.
struct IncludeTree {
    fs::path folder;
    GlslAssembly assembly;
};

IncludeTree include_tree() {
    IncludeTree tree{fresh_folder("tree"), {}};
    write(tree.folder / "top.glsl", "#version 430\nfloat top;\n#include \"common/a.glsl\"\nvoid main() {}\n");
    write(tree.folder / "common/a.glsl", "// a\n#include \"b.glsl\"\r\nfloat a;\n");
    write(tree.folder / "common/b.glsl", "float b1;\nfloat b2;\n");
    EXPECT_TRUE(glsl_assemble((tree.folder / "top.glsl").string(), &tree.assembly)) << tree.assembly.error;
    return tree;
}

TEST(GlslLineMap, EveryAssembledLineKnowsItsFileAndLine) {
    const IncludeTree tree = include_tree();
    const GlslAssembly& a = tree.assembly;
    EXPECT_EQ(a.text, "#version 430\nfloat top;\n// a\nfloat b1;\nfloat b2;\nfloat a;\nvoid main() {}\n");
    const std::string top = (tree.folder / "top.glsl").string();
    const std::string file_a = (tree.folder / "common/a.glsl").string();
    const std::string file_b = (tree.folder / "common/b.glsl").string();
    const std::vector<std::pair<std::string, int>> expected = {
        {top, 1}, {top, 2}, {file_a, 1}, {file_b, 1}, {file_b, 2}, {file_a, 3}, {top, 4}};
    ASSERT_EQ(a.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(a.files[static_cast<size_t>(a.lines[i].file)], expected[i].first) << i;
        EXPECT_EQ(a.lines[i].line, expected[i].second) << i;
    }
}

// A variant of a program includes the whole program: the program's version line, the same
// as the variant's own, is left out; another version line stays (and fails to compile).
TEST(GlslLineMap, AVariantIncludesItsProgramWithoutItsVersionLine) {
    const IncludeTree tree = include_tree();
    write(tree.folder / "variant/top.glsl", "#version 430\n#define VARIANT\n#include \"../top.glsl\"\n");
    GlslAssembly variant;
    ASSERT_TRUE(glsl_assemble((tree.folder / "variant/top.glsl").string(), &variant)) << variant.error;
    EXPECT_EQ(variant.text, "#version 430\n#define VARIANT\n" + tree.assembly.text.substr(13));
    ASSERT_EQ(variant.lines.size(), tree.assembly.lines.size() + 1);
    EXPECT_EQ(variant.lines[2].line, 2);  // "float top;", the program's second line

    write(tree.folder / "other/top.glsl", "#version 440\n#include \"../top.glsl\"\n");
    GlslAssembly other;
    ASSERT_TRUE(glsl_assemble((tree.folder / "other/top.glsl").string(), &other)) << other.error;
    EXPECT_EQ(other.text, "#version 440\n" + tree.assembly.text);
}

TEST(CompileLog, PositionsAreToldInTheEditedFilesLines) {
    const IncludeTree tree = include_tree();
    const std::string top = (tree.folder / "top.glsl").string();
    const std::string file_b = (tree.folder / "common/b.glsl").string();
    struct Case {
        std::string log, mapped;
    } cases[] = {
        // Mesa, with its column
        {"0:5(7): error: syntax error, unexpected IDENTIFIER\n",
         file_b + ":2(7): error: syntax error, unexpected IDENTIFIER\n"},
        // NVIDIA
        {"0(7) : error C0000: syntax error", top + "(4) : error C0000: syntax error"},
        // AMD and glslang
        {"ERROR: 0:4: 'b1' : redefinition\nWARNING: 0:2: unused", "ERROR: " + file_b + ":1: 'b1' : redefinition\nWARNING: " + top + ":2: unused"},
        // past the text, or no position: left alone
        {"0:99(1): error: x\nlink failed\n", "0:99(1): error: x\nlink failed\n"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(map_compile_log(c.log, tree.assembly), c.mapped) << c.log;
}

TEST(ShaderWatch, SeesWritesReplacementsAndRemovals) {
    const fs::path folder = fresh_folder("watch");
    write(folder / "a.glsl", "one\n");
    ASSERT_TRUE(shader_watch_start());
    shader_watch_add({folder.string()});
    EXPECT_TRUE(shader_watch_changes().empty());

    write(folder / "a.glsl", "two\n");  // written in place
    std::vector<std::string> changes = shader_watch_changes();
    EXPECT_EQ(changes, std::vector<std::string>{(folder / "a.glsl").string()});

    write(folder / "a.glsl.tmp", "three\n");  // an editor's save: a new file renamed over
    fs::rename(folder / "a.glsl.tmp", folder / "a.glsl");
    changes = shader_watch_changes();
    EXPECT_NE(std::find(changes.begin(), changes.end(), (folder / "a.glsl").string()), changes.end());

    fs::remove(folder / "a.glsl");
    EXPECT_EQ(shader_watch_changes(), std::vector<std::string>{(folder / "a.glsl").string()});
    fs::remove_all(folder);
}

}  // namespace
