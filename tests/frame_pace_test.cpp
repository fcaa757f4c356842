// The pace keeper driven by timing traces: a cost for each moment of a run (the exact light
// at full size), frames drawn one after another at the steps it chooses, their times fed
// back to it; what comes out is the scale and light of every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "direction/frame_pace.h"

namespace {

struct Frame {
    double seconds;  // when it was measured
    int step;
    double ms;       // what it cost
};

struct Trace {
    // The exact light's full-size cost in ms at a time of the run, and the shot there.
    std::function<double(double)> cost;
    std::function<int(double)> shot = [](double) { return 0; };
    double interval_ms = 300.;
    FrameTimeSource source = FrameTimeSource::gpu;
    // GPU times arrive this many frames late, as queries read a few frames on do.
    int late = 3;
    double noise = 0.;  // a frame's cost times a factor within 1 +- noise
    double seconds = 60.;
};

// A frame's cost: the exact light's scaled by the step's drawn pixels and light. Intervals
// of a display-locked loop are whole display intervals.
double frame_ms(const Trace& trace, int step, double seconds, std::mt19937* random) {
    std::uniform_real_distribution<double> factor(1. - trace.noise, 1. + trace.noise);
    const double ms = trace.cost(seconds) * pace_step_cost(step) * factor(*random);
    if (trace.source == FrameTimeSource::gpu) return ms;
    return std::max(1., std::ceil(ms / trace.interval_ms - 1e-9)) * trace.interval_ms;
}

std::vector<Frame> run(const Trace& trace) {
    FramePace pace = pace_start(trace.interval_ms, trace.source);
    std::mt19937 random(7);
    std::vector<Frame> frames;
    std::vector<PaceSample> in_flight;
    double seconds = 0.;
    while (seconds < trace.seconds) {
        const int step = pace.step;
        const double ms = frame_ms(trace, step, seconds, &random);
        seconds += ms / 1e3;
        frames.push_back({seconds, step, ms});
        in_flight.push_back({step, trace.shot(seconds), ms, seconds});
        const int late = trace.source == FrameTimeSource::gpu ? trace.late : 0;
        if (static_cast<int>(in_flight.size()) > late) {
            PaceSample sample = in_flight.front();
            sample.seconds = seconds;
            pace_frame(&pace, sample);
            in_flight.erase(in_flight.begin());
        }
    }
    return frames;
}

int changes_after(const std::vector<Frame>& frames, double from_seconds) {
    int changes = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].seconds > from_seconds && frames[i].step != frames[i - 1].step) ++changes;
    return changes;
}

}  // namespace

TEST(FramePace, StepsAreTheExactLightThenTheMapLightDownTheLadder) {
    EXPECT_EQ(pace_step(0).light, Light::exact);
    EXPECT_EQ(pace_step(0).scale, 1.f);
    EXPECT_EQ(pace_step(1).light, Light::map);
    EXPECT_EQ(pace_step(1).scale, 1.f);
    for (int step = 2; step < PACE_STEPS; ++step) {
        EXPECT_EQ(pace_step(step).light, Light::map);
        EXPECT_LT(pace_step(step).scale, pace_step(step - 1).scale);
        // One rung up from frames at 70% of the target is predicted under the target.
        EXPECT_LT(.7 * pace_step_cost(step - 1) / pace_step_cost(step), 1.) << step;
    }
    EXPECT_EQ(pace_step(PACE_STEPS - 1).scale, SCALE_MIN);
}

TEST(FramePace, TracesInScalesOut) {
    const double target = .9 * 300.;
    struct Case {
        const char* name;
        Trace trace;
        // The frames must meet this time from frame settle_by on (and after settle_after
        // seconds) but for a few tries up, with at most max_changes changes of step after
        // that, and end on the step last_step (-1: any).
        double meet_ms;
        size_t settle_by;
        double settle_after;
        int max_changes;
        int last_step;
    };
    const Case cases[] = {
        // Far over from the first frame: straight down in a few frames, and there it stays.
        // (The map light at .64: half the cost, .41 of the pixels: 205 ms; at .74, 274 ms.)
        {"slow start", {[](double) { return 1000.; }}, target, 10, 0., 0, 4},
        // A steady scene that fits: the exact light at full size throughout.
        {"carries the full size", {[](double) { return 150.; }}, target, 0, 0., 0, 0},
        // A heavy stretch: down within a few frames (three over, read three frames late, at
        // 0.9 s each), and there it stays...
        {"heavy stretch", {[](double s) { return s >= 10. ? 900. : 200.; }}, target, 0, 10. + 7 * .9, 0, 3},
        // ... and after it, back up to the full size one step at a time.
        {"heavy then light",
         {[](double s) { return s >= 10. && s < 25. ? 900. : 200.; }, [](double) { return 0; }},
         target, 0, 25., 30, 0},
        // Noisy timings about a steady cost: no see-saw.
        {"noisy", {[](double) { return 600.; }, [](double) { return 0; }, 300., FrameTimeSource::gpu, 3, .15},
         1.15 * target, 12, 0., 3, -1},
        // A new shot much lighter than the last: re-aimed up at once, not rung by rung.
        {"cut to a light shot",
         {[](double s) { return s < 20. ? 1000. : 100.; }, [](double s) { return s < 20. ? 0 : 1; }},
         target, 0, 20.5 + 3 * .3, 0, 0},
        // No timer queries and a display-locked loop (60 Hz): intervals of whole refreshes.
        // Down to a step that keeps time; tries up fail and come back, ever more rarely.
        {"timer queries missing",
         {[](double) { return 40.; }, [](double) { return 0; }, 1000. / 60., FrameTimeSource::interval, 0, 0., 60.},
         1000. / 60. + .01, 10, 0., 10, 3 - 1},
    };
    for (const Case& c : cases) {
        const std::vector<Frame> frames = run(c.trace);
        ASSERT_FALSE(frames.empty()) << c.name;
        ASSERT_GT(frames.size(), c.settle_by) << c.name;
        if (c.settle_after == 0.) EXPECT_LE(frames[c.settle_by].ms, c.meet_ms) << c.name;
        // Once settled, the frames that miss are only a try's few.
        size_t missed = 0, after = 0;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].seconds > c.settle_after && i >= c.settle_by) {
                ++after;
                if (frames[i].ms > c.meet_ms) ++missed;
            }
        EXPECT_LE(missed, after / 20 + 3) << c.name;
        const double from = c.settle_after > 0. ? c.settle_after : frames[std::min(c.settle_by, frames.size() - 1)].seconds;
        EXPECT_LE(changes_after(frames, from), c.max_changes) << c.name;
        if (c.last_step >= 0) EXPECT_EQ(frames.back().step, c.last_step) << c.name;
    }
}
