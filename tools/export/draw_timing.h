// Timing one draw of the renderer: the GL finished before and after it, so the figure is the
// draw's own work.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "gl/gl_entry_points.h"

// All the process's threads (the software rasteriser draws on several): CPU time is
// steadier than wall time on a shared machine.
inline double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Draw>
double cpu_time_of(Draw&& draw) {
    glFinish();
    const double start = cpu_seconds();
    draw();
    glFinish();
    return cpu_seconds() - start;
}

template <typename Draw>
double wall_time_of(Draw&& draw) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper one of an even count); 0 for none.
inline double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
