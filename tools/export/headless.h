// The show's renderer without a visible window or a sound device.
#pragma once

#include <string>

struct StartupTimes {
    double window_ms = 0, entry_points_ms = 0, programs_ms = 0, targets_ms = 0;
};

// Opens an offscreen window of the given size and runs the show's GL start-up (entry
// points, programs, targets). On failure sets error and returns false.
bool headless_start(int width, int height, StartupTimes* times, std::string* error);
