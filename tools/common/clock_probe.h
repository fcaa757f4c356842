// `vantorel-export clock`: how smoothly the show's demo time follows the wall clock on
// this machine's real sound device.
#pragma once

#include <cstdio>
#include <cstdint>

struct ClockReport {
    const char* driver = "none";  // the audio driver's name, or "none" on the fallback clock
    uint64_t reads = 0;
    double start_ms = 0;          // wall time from the start until the demo time first moved
    double largest_jump_ms = 0;   // most by which one demo-time step exceeds its wall time
    double longest_stall_ms = 0;  // longest wall time in which it did not move, once it had
    uint64_t backward_steps = 0;
    double advanced_s = 0;  // demo time at the end minus at the start
    double wall_s = 0;
};

// Starts the soundtrack through the show's own voice and reads the demo time about every
// millisecond for the given wall time.
ClockReport clock_probe_run(double seconds);

// One "name value" pair a line. Returns false if a write failed.
bool clock_report_print(const ClockReport& report, std::FILE* out);
