/*
 * Runs the start-up steps in a fixed order and returns at the first failure, recording which step
 * it was. The pointers are loaded first because building the programs calls through them.
 */
#include "gl/gl_start.h"

#include <chrono>

#include "gl/gl_dialect.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool gl_start(GlLookup lookup, const char* const sources[PROGRAM_COUNT], GlStartFailure* failure,
              GlStartTimes* times, bool (*before_programs)()) {
    GlStartTimes unused;
    // Later steps can then store their durations without testing for null.
    if (times == nullptr) times = &unused;
    auto start = std::chrono::steady_clock::now();
    // Index 0 is a real failure, so the test is >= 0 and not a plain truth test.
    if (const int missing = gl_entry_points_load(lookup); missing >= 0) {
        failure->step = GlStartStep::entry_points;
        failure->missing_entry_point = gl_entry_names[missing];
        return false;
    }
    if (!gl_context_suitable()) {
        failure->step = GlStartStep::context;
        return false;
    }
    times->entry_points_ms = ms_since(start);

    if (before_programs != nullptr && !before_programs()) {
        failure->step = GlStartStep::before_programs;
        return false;
    }

    // Restarts the clock so that the time spent in before_programs is counted in neither duration.
    start = std::chrono::steady_clock::now();
    if (!programs_build(sources, &failure->program)) {
        failure->step = GlStartStep::programs;
        return false;
    }
    times->programs_ms = ms_since(start);
    return true;
}
