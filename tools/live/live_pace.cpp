/*
 * Decides the drawing scale from a pin or from the pace keeper's step. A frame's tag records the
 * step, moment and pin it was drawn with, because its GPU time arrives later, when these may have
 * changed. live_pace_sample unpacks the tag and feeds the keeper.
 */
#include "tools/live/live_pace.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr uint32_t PINNED_BIT = 1u << 31;
constexpr int FULL_SIZE_STEP = 1;

// The exact light's step (0) stands for the same pixels as the first map-light step: the
// keeper is moved from it to the full size's map-light step.
void keep_to_map_steps(FramePace* pace) {
    if (pace->step < FULL_SIZE_STEP) pace->step = FULL_SIZE_STEP;
}

}  // namespace

float next_pinned_scale(float pinned) {
    if (pinned <= 0.f) return PINNED_SCALES[0];
    // The last entry has no successor, so .25 falls through to 0, as does a scale off the list.
    for (size_t k = 0; k + 1 < std::size(PINNED_SCALES); ++k)
        if (pinned == PINNED_SCALES[k]) return PINNED_SCALES[k + 1];
    return 0.f;
}

LivePace live_pace_start(double interval_ms, bool timed) {
    LivePace live;
    live.pace = pace_start(interval_ms, FrameTimeSource::gpu);
    live.timed = timed;
    keep_to_map_steps(&live.pace);
    return live;
}

float live_scale(const LivePace& live) {
    if (live.pinned > 0.f) return live.pinned;
    return pace_step(live.pace.step).scale;
}

uint32_t live_pace_tag(const LivePace& live, int shot, bool map_light) {
    const uint32_t moment = static_cast<uint32_t>(shot) * 2u + (map_light ? 1u : 0u);
    // Bits 0 to 7 hold the step, 8 to 30 the moment, 31 the pin: step 2, shot 3 with map light
    // gives moment 7 and tag 2 + 7 * 256 = 1794.
    return static_cast<uint32_t>(live.pace.step) | (moment & 0x7fffffu) << 8 | (live.pinned > 0.f ? PINNED_BIT : 0u);
}

void live_pace_sample(LivePace* live, uint32_t tag, double ms, double seconds) {
    if (!live->timed || (tag & PINNED_BIT) != 0) return;
    const int step = static_cast<int>(tag & 0xffu);
    const int moment = static_cast<int>((tag >> 8) & 0x7fffffu);
    pace_frame(&live->pace, {step, moment, ms, seconds});
    // The keeper may have chosen step 0, so the limit is applied again after each sample.
    keep_to_map_steps(&live->pace);
}

std::string scale_text(float scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(scale));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The point ends the trimming of zeros: "1.00" becomes "1." and then "1", while "0.50" stops
    // at "0.5".
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string scale_option(float scale) {
    // Compares the printed text, so 0.999, which rounds to "1", also gives no option.
    const std::string s = scale_text(scale);
    return s == "1" ? "" : " --scale " + s;
}
