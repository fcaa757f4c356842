// The live view's keys: what each key (with Shift or Ctrl) asks for, as one table.
#pragma once

#include <cstdint>

#include "host/platform.h"

enum class LiveAction { none, play_pause, jog, home, loop_section, loop_in, loop_out, toggle_panel, still, toggle_light,
                        pin_scale };

struct LiveKeyAction {
    LiveAction action = LiveAction::none;
    int64_t step = 0;             // jog: frames a step (a beat, a bar or a section)
    int steps = 0;                // jog: -1 back, 1 on
    const char* name = nullptr;   // jog: what the report line calls it ("bar back")
};

// The first row of the table that the key press matches.
LiveKeyAction live_key_action(PressedKey press);
