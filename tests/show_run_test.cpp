// The whole show as a user runs it, headless: in this process through run_show, and as
// the installed binary for signals, exit codes and messages.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "host/exit_codes.h"
#include "host/show.h"
#include "tests/child_process.h"

namespace {

struct Finished {
    int exit_code = -1;
    std::string err;
};

// Runs the show binary with extra environment entries; optionally sends a signal after
// a delay. stderr is captured.
Finished run_binary(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    int signal_after_ms = -1) {
    Launch launch{VANTOREL_BIN, args};
    launch.env = env;
    const Child child = start(launch);
    Finished result;
    if (child.pid < 0) return result;
    if (signal_after_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(signal_after_ms));
        kill(child.pid, SIGTERM);
    }
    const Exit exit = finish(child);
    result.exit_code = exit.signal != 0 ? 128 + exit.signal : exit.code;
    result.err = exit.err;
    return result;
}

const std::vector<std::string> fast_audio = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                             "SDL_DISKAUDIODELAY=0"};

// The run's last words: frames, median frame time, the scales drawn, and the map light.
struct EndLine {
    bool found = false;
    long frames = 0;
    double median_ms = 0., scale_min = 0., scale_max = 0.;
    bool map_light = false;
};

EndLine end_line(const std::string& err) {
    static const std::regex line(
        R"(vantorel: (\d+) frames, median (\d+\.\d) ms, scale (\d\.\d\d)-(\d\.\d\d)(, map light)?\n$)");
    std::smatch m;
    EndLine end;
    if (!std::regex_search(err, m, line)) return end;
    end.found = true;
    end.frames = std::stol(m[1]);
    end.median_ms = std::stod(m[2]);
    end.scale_min = std::stod(m[3]);
    end.scale_max = std::stod(m[4]);
    end.map_light = m[5].matched;
    return end;
}

}  // namespace

TEST(ShowRun, PlaysToTheEndByItselfAndExitsZero) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    EXPECT_EQ(run_show("32x18"), EXIT_OK);
    EXPECT_GT(show_progress.frames_drawn, 0u);
    // The last frame drawn is past the end, and the clock never ran beyond the soundtrack.
    EXPECT_GT(show_progress.last_demo_time, DEMO_END_TIME);
    EXPECT_LE(show_progress.last_demo_time, demo_time_from_frames(SOUNDTRACK_FRAMES));
}

TEST(ShowRun, EscapeEndsTheRunAfterItsFrame) {
    // Escape pressed during start-up is seen by the first drain; that frame is still drawn.
    std::thread presser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
    });
    EXPECT_EQ(run_show("32x18"), EXIT_OK);
    presser.join();
    EXPECT_GE(show_progress.frames_drawn, 1u);
    EXPECT_LT(show_progress.last_demo_time, 100.f);
}

TEST(ShowRun, SigtermEndsCleanly) {
    const Finished run = run_binary({"32x18"}, {}, 1500);
    EXPECT_EQ(run.exit_code, EXIT_OK) << run.err;
    const EndLine end = end_line(run.err);
    EXPECT_TRUE(end.found) << run.err;
    EXPECT_GT(end.frames, 0) << run.err;
}

// Paced, a budget no renderer meets takes the show down to the map light at the smallest
// scale; --exact keeps the full size and the exact light whatever the budget. Either way the
// run ends with its line (here on a signal, after some seconds of sound played in real time).
TEST(ShowRun, ABudgetTakesTheSceneDownUnlessExact) {
    const std::vector<std::string> tiny_budget = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                                  "VANTOREL_FRAME_BUDGET_MS=0.01"};
    const Finished paced = run_binary({"64x36"}, tiny_budget, 4000);
    ASSERT_EQ(paced.exit_code, EXIT_OK) << paced.err;
    const EndLine down = end_line(paced.err);
    ASSERT_TRUE(down.found) << paced.err;
    EXPECT_EQ(down.scale_min, .25) << paced.err;
    EXPECT_EQ(down.scale_max, 1.) << paced.err;
    EXPECT_TRUE(down.map_light) << paced.err;
    EXPECT_GT(down.median_ms, 0.) << paced.err;

    const Finished exact = run_binary({"--exact", "64x36"}, tiny_budget, 4000);
    ASSERT_EQ(exact.exit_code, EXIT_OK) << exact.err;
    const EndLine full = end_line(exact.err);
    ASSERT_TRUE(full.found) << exact.err;
    EXPECT_EQ(full.scale_min, 1.) << exact.err;
    EXPECT_FALSE(full.map_light) << exact.err;
}

TEST(ShowRun, WithoutAnAudioDeviceRunsOnTheSystemClock) {
    const std::vector<std::string> cases[] = {
        {"SDL_AUDIODRIVER=no_such_driver"},
        // ALSA asked for a device it does not know: libasound's own error lines stay unprinted.
        {"SDL_AUDIODRIVER=alsa", "AUDIODEV=vantorel_no_such_device"},
    };
    for (const auto& env : cases) {
        const Finished run = run_binary({"32x18"}, env, 1500);
        EXPECT_EQ(run.exit_code, EXIT_OK) << env[0] << ": " << run.err;
        EXPECT_NE(run.err.find("no audio device"), std::string::npos) << env[0] << ": " << run.err;
        EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
    }
}

TEST(ShowRun, StartUpFailuresReportAndExitNonZero) {
    struct Case {
        std::vector<std::string> args, env;
        int code;
        const char* message;
    };
    const Case cases[] = {
        // A zero-sized scene target cannot be completed.
        {{"0x0"}, fast_audio, EXIT_FRAMEBUFFER, "error: GL Framebuffer"},
        {{"32x0"}, fast_audio, EXIT_FRAMEBUFFER, "error: GL Framebuffer"},
        // A context below 4.4 compatibility is refused by name.
        {{"32x18"}, {"MESA_GL_VERSION_OVERRIDE=3.3COMPAT"}, EXIT_GL_ENTRY, "OpenGL 4.4"},
        // No video device at all.
        {{"32x18"}, {"SDL_VIDEODRIVER=no_such_driver"}, EXIT_WINDOW, "error: window_init()!"},
        // No display, and no driver asked for: SDL's offscreen fallback is not taken.
        {{"32x18"}, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="}, EXIT_WINDOW, "error: window_init()!"},
        // ... and the viewer is told what would show it.
        {{"32x18"}, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="}, EXIT_WINDOW, "desktop session or with DISPLAY"},
    };
    for (const Case& c : cases) {
        const Finished run = run_binary(c.args, c.env);
        EXPECT_EQ(run.exit_code, c.code) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(ShowRun, APromptThatCannotBeShownIsSaidOnceAndTheShowRunsInAWindow) {
    // Headless, SDL has no way to show a message box.
    const Finished run = run_binary({"32x18"}, fast_audio);
    EXPECT_EQ(run.exit_code, EXIT_OK) << run.err;
    const auto at = run.err.find("Full screen?");
    ASSERT_NE(at, std::string::npos) << run.err;
    const auto line_start = run.err.rfind('\n', at);
    const std::string line = run.err.substr(line_start == std::string::npos ? 0 : line_start + 1,
                                            run.err.find('\n', at) - (line_start == std::string::npos ? 0 : line_start + 1));
    EXPECT_NE(line.find("cannot show"), std::string::npos) << line;
    // SDL's reason follows the prompt's text in parentheses.
    EXPECT_NE(line.find("("), std::string::npos) << line;
    EXPECT_EQ(run.err.find("Full screen?", at + 1), std::string::npos) << run.err;
}

// The test environment chooses Mesa's llvmpipe (headless_env.cpp).
TEST(ShowRun, ASoftwareRendererIsNamedWithASmallerSizeToTry) {
    // Small already: the renderer is named, no size suggested.
    const Finished small = run_binary({"32x18"}, fast_audio);
    EXPECT_EQ(small.exit_code, EXIT_OK) << small.err;
    EXPECT_NE(small.err.find("OpenGL draws in software here (llvmpipe"), std::string::npos) << small.err;
    EXPECT_EQ(small.err.find("try a smaller one"), std::string::npos) << small.err;
    // A size below the one in use. The line comes before the programs are built; the run is
    // ended after it, as its frames take long here (the frame in flight is finished first,
    // so the size is kept just over the small ones).
    const Finished large = run_binary({"704x396"}, fast_audio, 4000);
    EXPECT_EQ(large.exit_code, EXIT_OK) << large.err;
    EXPECT_NE(large.err.find("OpenGL draws in software here (llvmpipe"), std::string::npos) << large.err;
    EXPECT_NE(large.err.find("try a smaller one such as: vantorel 352x198\n"), std::string::npos) << large.err;
}
