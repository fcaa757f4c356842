// The live view's state, shared by its frame loop and its panel.
#pragma once

#include <cstdint>
#include <string>

#include "direction/timeline.h"
#include "tools/live/live_pace.h"
#include "tools/live/live_time.h"

struct LiveView {
    int64_t position = 0;  // the sound's position this frame, in sample frames
    float t = 0.f;         // the demo time this frame: the position's, as the show forms it
    FramePlan plan{};      // what the timeline shows at t, drawn with the light and scale below
    Light light = Light::exact;  // the lamp's light, toggled by the maker
    LivePace pace;               // the scale: pinned by the maker, or the pace keeper's
    Loop loop;
    bool panel_shown = true;
    double fps = 0;
    int64_t seek_to = -1;  // a seek asked for by the panel this frame, or -1
    std::string message;   // the last action's line, shown on the panel
};

extern LiveView live_view;
