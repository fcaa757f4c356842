// CPU time of the whole process around a finished draw: the software rasteriser draws on
// several threads, and CPU time is steadier than wall time on a shared machine.
#pragma once

#include <ctime>

#include "gl/gl.h"

inline double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU seconds of draw(), the GL finished before and after.
template <typename Draw>
double cpu_time_of(Draw&& draw) {
    glFinish();
    const double start = cpu_seconds();
    draw();
    glFinish();
    return cpu_seconds() - start;
}
