// `vantorel-export clock` on SDL's dummy sound device, which plays in real time: the demo
// time read about every millisecond follows the wall clock smoothly.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/child_process.h"

TEST(ClockProbe, DemoTimeFollowsTheWallClockSmoothly) {
    Launch launch{VANTOREL_EXPORT, {"clock", "--seconds", "1"}};
    launch.env = {"SDL_AUDIODRIVER=dummy"};
    const Exit probe = run(launch);
    const std::string& text = probe.out;
    ASSERT_EQ(probe.code, 0) << text << probe.err;

    std::map<std::string, std::string> value;
    std::istringstream lines(text);
    std::string name, number;
    while (lines >> name >> number) value[name] = number;
    for (const char* key : {"driver", "reads", "start_ms", "largest_jump_ms", "longest_stall_ms",
                            "backward_steps", "advanced_s", "wall_s"})
        ASSERT_EQ(value.count(key), 1u) << key << " missing from:\n" << text;

    EXPECT_EQ(value["driver"], "dummy") << text;
    EXPECT_GT(std::stoul(value["reads"]), 300u) << text;
    EXPECT_EQ(value["backward_steps"], "0") << text;
    // One device buffer is 23 ms; a clock that moves buffer by buffer jumps and stalls by
    // about that much. The bounds leave room for a loaded machine.
    EXPECT_LT(std::stod(value["largest_jump_ms"]), 8.0) << text;
    EXPECT_LT(std::stod(value["longest_stall_ms"]), 8.0) << text;
    // The dummy device takes its first buffer at once: the time moves within a buffer or two.
    EXPECT_LT(std::stod(value["start_ms"]), 50.0) << text;
    EXPECT_NEAR(std::stod(value["advanced_s"]), std::stod(value["wall_s"]), 0.05) << text;
}
