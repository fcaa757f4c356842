// The voice tail over a scripted backend: the readings it is given, when, and what the
// count becomes; the fallback clock it hands over to; pause and seek on both.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice_tail.h"

namespace {

constexpr int64_t MS = 1000000;

// The backend's side: what it opens with and reports next, and what it was told.
struct Fake {
    const char* open_failure = nullptr;
    int64_t from_ns = 0;
    VoiceReport next;
    int reads = 0;
    std::vector<std::string> calls;  // pause and seek, in order
    std::vector<std::string> lines;
};
Fake fake;

VoiceOpened fake_open() { return {fake.open_failure, fake.from_ns}; }
VoiceReport fake_read() {
    ++fake.reads;
    return fake.next;
}
void fake_pause(bool paused) { fake.calls.push_back(paused ? "pause" : "play"); }
void fake_seek(uint64_t frame) { fake.calls.push_back("seek " + std::to_string(frame)); }
const char* fake_driver() { return "fake"; }
void fake_say(const char* line) { fake.lines.emplace_back(line); }

constexpr uint64_t LAST_FRAME = 100000;
const VoiceBackend fake_backend = {fake_open,   fake_read, fake_pause, fake_seek, fake_driver, nullptr,
                                   fake_say, "running silent on the test clock", LAST_FRAME};

void start_fake(const char* open_failure) {
    fake = Fake{};
    fake.open_failure = open_failure;
    fake.from_ns = steady_now_ns();
    voice_tail_start(fake_backend, "vantorel-test");
}

VoiceReport playing(uint64_t reported, uint64_t behind, uint64_t step, int64_t since_ns, int64_t read_ns) {
    VoiceReport r;
    r.reported = reported;
    r.behind = behind;
    r.step = step;
    r.since_ns = since_ns;
    r.read_ns = read_ns;
    return r;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(VoiceTail, CountsFromTheReadingsTheirTimesAndWaits) {
    start_fake(nullptr);
    ASSERT_STREQ(voice_tail_driver(), "fake");
    const int64_t t0 = fake.from_ns;
    VoiceReport waiting;
    waiting.state = VoiceState::waiting;
    waiting.read_ns = t0 + 9000 * MS;  // a waiting reading's time is not one to count from
    struct Step {
        VoiceReport report;
        uint64_t expected;
        const char* what;
    };
    const Step steps[] = {
        {playing(2048, 1024, 1024, 0, t0 + 200 * MS), 1024, "handed less what is not heard yet"},
        {playing(2048, 1024, 1024, 10 * MS, t0 + 210 * MS), 1024 + 441, "10 ms on at the soundtrack's rate"},
        {waiting, 1465, "waiting holds"},
        {waiting, 1465, "and holds"},
        // The time waited counts: the whole way to the estimate (one step past the report),
        // not a tenth of the way as 10 ms after the last reading would be.
        {playing(2048, 1024, 1024, 1000 * MS, t0 + 5000 * MS), 2048, "on after the wait"},
        {playing(1500, 0, 441, 0, t0 + 5100 * MS), 2048, "a report behind the count: never back"},
        {playing(200000, 0, 441, 0, t0 + 6000 * MS), LAST_FRAME, "never past the backend's last frame"},
    };
    for (const Step& s : steps) {
        fake.next = s.report;
        EXPECT_EQ(voice_tail_frames(), s.expected) << s.what;
    }
    EXPECT_TRUE(fake.lines.empty());
}

TEST(VoiceTail, AFailureSaysSoOnceAndCarriesOnFromTheLastCount) {
    struct Case {
        const char* open_failure;    // fails at the start, else in the run
        const char* going_on;        // the reading's own way on, if any
        uint64_t last_count;
        const char* line;
    };
    const Case cases[] = {
        {"no device (none here)", nullptr, 0, "vantorel-test: no device (none here); running silent on the test clock"},
        {nullptr, nullptr, 60000, "vantorel-test: the device went away; running silent on the test clock"},
        {nullptr, "the show goes on silent", 60000, "vantorel-test: the device went away; the show goes on silent"},
    };
    for (const Case& c : cases) {
        start_fake(c.open_failure);
        if (c.open_failure == nullptr) {
            fake.next = playing(c.last_count, 0, 441, 0, fake.from_ns + 2000 * MS);
            ASSERT_EQ(voice_tail_frames(), c.last_count);
            fake.next.state = VoiceState::failed;
            fake.next.reason = "the device went away";
            fake.next.going_on = c.going_on;
        }
        const int reads_before = fake.reads;
        uint64_t previous = c.last_count;
        for (int i = 0; i < 3; ++i) {
            const uint64_t now = voice_tail_frames();
            EXPECT_GE(now, previous) << c.line;
            // The fallback clock from that count, not from the soundtrack's end.
            EXPECT_LT(now, c.last_count + SOUNDTRACK_FRAMES / 2) << c.line;
            previous = now;
        }
        ASSERT_EQ(fake.lines.size(), 1u) << c.line;
        EXPECT_EQ(fake.lines[0], c.line);
        EXPECT_STREQ(voice_tail_driver(), "none");
        EXPECT_LE(fake.reads - reads_before, 1) << "a failed backend is read no more";
    }
}

TEST(VoiceTail, PauseAndSeekOnTheFallbackClock) {
    start_fake("no device");
    voice_tail_seek(1000000);
    EXPECT_GE(voice_tail_frames(), 1000000u);
    voice_tail_pause(true);
    const uint64_t held = voice_tail_frames();
    EXPECT_GE(held, 1000000u);
    sleep_ms(20);
    EXPECT_EQ(voice_tail_frames(), held);

    voice_tail_seek(2000000);  // paused, it stands at the new frame
    EXPECT_TRUE(voice_tail_paused());
    sleep_ms(20);
    EXPECT_EQ(voice_tail_frames(), 2000000u);

    voice_tail_pause(false);
    const uint64_t resumed = voice_tail_frames();
    EXPECT_GE(resumed, 2000000u);
    sleep_ms(20);
    EXPECT_GT(voice_tail_frames(), resumed);
    EXPECT_TRUE(fake.calls.empty()) << "a silent voice's device is left alone";
}

TEST(VoiceTail, PauseAndSeekReachTheDeviceAndTheCountStandsAtTheSeek) {
    start_fake(nullptr);
    fake.next = playing(50000, 0, 441, 0, fake.from_ns + 2000 * MS);
    ASSERT_EQ(voice_tail_frames(), 50000u);
    voice_tail_pause(true);
    voice_tail_seek(30000);
    EXPECT_EQ(voice_tail_frames(), 30000u);
    // Played again, the device starts from the held frame before it plays.
    voice_tail_pause(false);
    const std::vector<std::string> calls = {"pause", "seek 30000", "seek 30000", "play"};
    EXPECT_EQ(fake.calls, calls);
    // The seek took the count back; readings still short of the seek frame do not.
    fake.next = playing(29000, 0, 441, 0, steady_now_ns() + 50 * MS);
    EXPECT_EQ(voice_tail_frames(), 30000u);
    voice_tail_stop();
    EXPECT_EQ(voice_tail_frames(), 0u);
    EXPECT_STREQ(voice_tail_driver(), "none");
}

// What the device itself says: its report less what it still holds, never the tail's
// estimate past the report, and the tail's own count where there is no report to give.
TEST(VoiceTail, TheDevicePositionIsItsReportLessWhatItHolds) {
    start_fake(nullptr);
    fake.next = playing(50000, 2000, 441, 30 * MS, fake.from_ns + 2000 * MS);
    EXPECT_EQ(voice_tail_device_frames(), 48000u);
    fake.next = playing(1000, 2000, 441, 0, fake.from_ns + 2100 * MS);
    EXPECT_EQ(voice_tail_device_frames(), 0u) << "more held than reported counts as none heard";
    fake.next = playing(60000, 0, 441, 0, fake.from_ns + 2200 * MS);
    ASSERT_EQ(voice_tail_frames(), 60000u);
    fake.next.state = VoiceState::waiting;
    EXPECT_EQ(voice_tail_device_frames(), 60000u);

    start_fake("no device");
    voice_tail_seek(70000);
    voice_tail_pause(true);
    sleep_ms(20);
    EXPECT_EQ(voice_tail_device_frames(), 70000u) << "silent and paused, the count stands";
    voice_tail_stop();
}

}  // namespace
