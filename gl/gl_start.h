// The GL start-up the show, the exporter and the live view share, in a window whose context
// is current: the entry points, the context's version and profile, then the programs. It
// shows nothing: each caller words a failure for its own viewer.
#pragma once

#include "gl/gl_entry_points.h"
#include "gl/programs.h"

enum class GlStartStep {
    entry_points,     // a name did not resolve
    context,          // the context is not one the show can run on (gl_context_suitable)
    before_programs,  // the caller's own step between the context check and the programs
    programs,         // a program did not link
};

struct GlStartFailure {
    GlStartStep step = GlStartStep::entry_points;
    const char* missing_entry_point = nullptr;  // entry_points: its name
    ProgramBuildFailure program{};              // programs: its index and whole log
};

// Milliseconds of the entry points with the context check, and of the programs.
struct GlStartTimes {
    double entry_points_ms = 0, programs_ms = 0;
};

// Loads the entry points through lookup, checks the context, runs before_programs (when
// given; false stops the start-up there) and builds the programs of sources into
// program_names. False with failure filled at the first step that fails. times, when
// given, gets the duration of each step that completed.
bool gl_start(GlLookup lookup, const char* const sources[PROGRAM_COUNT], GlStartFailure* failure,
              GlStartTimes* times = nullptr, bool (*before_programs)() = nullptr);
