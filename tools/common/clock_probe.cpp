/*
 * Samples the demo time against the steady clock and sums up how evenly it moved. clock_probe_run
 * starts the soundtrack, then compares each reading with the one before and folds the difference
 * into a ClockReport, keeping no samples. clock_report_print turns that report into text, leaving
 * the flush to its caller.
 */
#include "tools/common/clock_probe.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/clock.h"
#include "audio/voice.h"

ClockReport clock_probe_run(double seconds) {
    using clock = std::chrono::steady_clock;
    auto ms_between = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    ClockReport report;
    soundtrack_start();
    report.driver = soundtrack_driver();

    const clock::time_point start = clock::now();
    const clock::time_point end = start + std::chrono::duration_cast<clock::duration>(
                                              std::chrono::duration<double>(seconds));
    float first = demo_time();
    float last = first;
    clock::time_point last_read = start;
    clock::time_point last_move = start;
    bool moved = false;
    report.reads = 1;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const clock::time_point now = clock::now();
        const float t = demo_time();
        report.reads += 1;
        const double wall_ms = ms_between(last_read, now);
        const double step_ms = (static_cast<double>(t) - static_cast<double>(last)) * 1000.0;
        if (step_ms < 0) report.backward_steps += 1;
        // A 12 ms step over 2 ms of wall time is a 10 ms jump; slower or backward steps go
        // negative and leave the maximum alone.
        report.largest_jump_ms = std::max(report.largest_jump_ms, step_ms - wall_ms);
        // Any change counts as movement, a backward one too, and restarts the stall timing below.
        if (t != last) {
            if (!moved) report.start_ms = ms_between(start, now);
            moved = true;
            last_move = now;
        }
        // Before the first move the sound has not started either (the device's start-up).
        if (moved) report.longest_stall_ms = std::max(report.longest_stall_ms, ms_between(last_move, now));
        last = t;
        last_read = now;
        // Tested after the reading, so even a zero duration gets one comparison.
        if (now >= end) break;
    }
    // Never moved: the whole run counts as start-up, since 0 would look like an instant start.
    if (!moved) report.start_ms = ms_between(start, last_read);
    report.advanced_s = static_cast<double>(last) - static_cast<double>(first);
    report.wall_s = ms_between(start, last_read) / 1000.0;
    return report;
}

bool clock_report_print(const ClockReport& r, std::FILE* out) {
    return std::fprintf(out,
                        "driver %s\nreads %llu\nstart_ms %.3f\nlargest_jump_ms %.3f\nlongest_stall_ms %.3f\n"
                        "backward_steps %llu\nadvanced_s %.3f\nwall_s %.3f\n",
                        r.driver, static_cast<unsigned long long>(r.reads), r.start_ms, r.largest_jump_ms,
                        r.longest_stall_ms, static_cast<unsigned long long>(r.backward_steps),
                        r.advanced_s, r.wall_s) > 0;
}
