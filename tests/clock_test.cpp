#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice.h"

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

TEST(PlayedEstimate, AdvancesFromTheLastReportWithinOneStep) {
    struct Case {
        uint64_t reported, behind, step;
        int64_t since_ns;
        uint64_t expected;
    };
    // An SDL device buffer of 1024 frames (behind: the buffer just filled; 2048 with a
    // server that holds one more), and XAudio2's 10 ms pass (nothing behind).
    const Case cases[] = {
        {0, 1024, 1024, 0, 0},                    // nothing handed yet
        {0, 1024, 1024, 5000000, 0},              // time alone plays nothing that was not handed
        {1024, 1024, 1024, 0, 0},                 // the first buffer is still ahead
        {2048, 1024, 1024, 0, 1024},              // at a callback: handed less one buffer
        {2048, 1024, 1024, 10000000, 1024 + 441}, // 10 ms later: 441 frames on
        {2048, 1024, 1024, 1000000000, 2048},     // never past what was handed
        {2048, 1024, 1024, -1000, 1024},          // a clock read before the callback counts as none
        {1024, 2048, 1024, 1000000000, 0},        // latency: the first buffer not heard at all yet
        {3072, 2048, 1024, 10000000, 1024 + 441}, // latency: one buffer further back, same pace
        {3072, 2048, 1024, 1000000000, 2048},     // latency: at most one buffer past the last report
        {1536, 2048, 1024, 1000000000, 512},      // latency larger than what was handed, partly heard
        {441, 0, 441, 5000000, 441 + 220},        // a mixing pass: on from the count reported
        {441, 0, 441, 1000000000, 882},           // at most one pass ahead
        {UINT64_MAX, 1024, 1024, INT64_MAX, UINT64_MAX},  // no 64-bit overflow anywhere
        {UINT64_MAX, 0, 441, INT64_MAX, UINT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames_heard_estimate(c.reported, c.behind, c.step, c.since_ns), c.expected)
            << c.reported << " reported, " << c.behind << " behind, " << c.step << " step, " << c.since_ns << " ns";
}

TEST(PlayedSmooth, ClosesOnTheEstimateAtItsPaceNeverBackNorPastTheMost) {
    struct Case {
        uint64_t previous;
        int64_t elapsed_ns;
        uint64_t estimate, most, expected;
    };
    const Case cases[] = {
        {1000, 10000000, 1441, 5000, 1441},       // on pace: the estimate itself
        {1000, 10000000, 1541, 5000, 1451},       // an early update: a tenth of the way (10 ms of 100)
        {1000, 10000000, 1341, 5000, 1431},       // a late one: likewise
        {1000, 200000000, 9000, 50000, 9000},     // 100 ms or more on: the estimate itself
        {1000, 10000000, 1500, 1400, 1400},       // never past one update beyond the last report
        {1000, 10000000, 500, 900, 1000},         // never backwards, even below the most
        {1000, 0, 3000, 5000, 1000},              // no time, no move
        {0, 1000000000, 0, 0, 0},                 // nothing reported yet: stands at the start
        {UINT64_MAX - 10, INT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX},  // no 64-bit overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames_played_smooth(c.previous, c.elapsed_ns, c.estimate, c.most), c.expected)
            << c.previous << " before, " << c.elapsed_ns << " ns, estimate " << c.estimate;
}

TEST(FallbackClock, CarriesOnFromAVoicesLastCountToTheEnd) {
    // A voice that failed near the end: the count goes on from there, never below it, and
    // the show's end test is reached.
    constexpr uint64_t LAST = 8625000;
    fallback_clock_start_from(LAST);
    uint64_t previous = fallback_clock_frames();
    EXPECT_GE(previous, LAST);
    EXPECT_LT(previous, LAST + 441);  // no more than 10 ms ahead of the hand-over
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(demo_time_from_frames(previous) > DEMO_END_TIME) && std::chrono::steady_clock::now() < give_up) {
        const uint64_t now = fallback_clock_frames();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(demo_time_from_frames(previous), DEMO_END_TIME);
    // It stops at the soundtrack's end however long it runs.
    fallback_clock_start_from(SOUNDTRACK_FRAMES - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fallback_clock_frames(), SOUNDTRACK_FRAMES);
}
