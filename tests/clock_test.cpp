#include <gtest/gtest.h>

#include "audio/clock.h"
#include "audio/soundtrack.h"

TEST(DemoClock, FramesToDemoTime) {
    struct Case {
        uint64_t frames;
        float expected;
    };
    const Case cases[] = {
        {0, 0.42f},
        {44, 0.42f},  // still 0 ms
        {45, 0.001f * 1.f + 0.42f},
        {44100, 1.42f},
        {8625122, 196.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(demo_time_from_frames(c.frames), c.expected) << c.frames;
}

TEST(DemoClock, EndTestFiresFirstAt8625123Frames) {
    EXPECT_FALSE(demo_time_from_frames(8625122) > DEMO_END_TIME);
    EXPECT_TRUE(demo_time_from_frames(8625123) > DEMO_END_TIME);
}

TEST(DemoClock, NoOverflowAtTheEndOfTheSoundtrack) {
    EXPECT_GT(demo_time_from_frames(SOUNDTRACK_FRAMES), 196.4f);
    EXPECT_LT(demo_time_from_frames(SOUNDTRACK_FRAMES), 196.9f);
}

TEST(Soundtrack, EmbeddedAtItsExactSize) {
    EXPECT_EQ(soundtrack_size(), SOUNDTRACK_BYTES);
    EXPECT_EQ(SOUNDTRACK_FRAMES, 8663314u);
    // Stereo 16-bit frames: a whole number of 4-byte frames.
    EXPECT_EQ(soundtrack_size() % 4, 0u);
}
