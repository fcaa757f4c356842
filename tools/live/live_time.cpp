/*
 * Works out sound positions in whole frames, so the grid does not drift by rounding; seconds come
 * in only at position_for_demo_time. The grid functions first add the demo time offset, because
 * bars and sections count from demo time 0, not from the sound's first frame. No state is kept
 * between calls.
 */
#include "tools/live/live_time.h"

#include <algorithm>
#include <cmath>

#include "audio/soundtrack.h"

namespace {

constexpr int64_t LAST = static_cast<int64_t>(SOUNDTRACK_FRAMES);

// Floor division for grid positions, which lie below 0 before the sound starts.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

int64_t clamp_position(int64_t frames) { return std::clamp<int64_t>(frames, 0, LAST); }

int64_t position_for_demo_time(double t) {
    // NaN alone differs from itself; the limits below catch the infinities, so only a value that
    // fits reaches the integer cast.
    if (!(t == t)) return 0;
    // The offset in seconds as a double, exactly as near 0.42 as a double comes.
    const double offset = static_cast<double>(DEMO_TIME_OFFSET_FRAMES) / SAMPLE_RATE;
    const double frames = std::round((t - offset) * SOUNDTRACK_RATE);
    if (frames <= 0) return 0;
    if (frames >= static_cast<double>(LAST)) return LAST;
    return static_cast<int64_t>(frames);
}

int64_t jog(int64_t position, int64_t step, int steps) { return clamp_position(position + step * steps); }

BarBeat bar_beat(int64_t position) {
    const int64_t beat = floor_div(position + DEMO_TIME_OFFSET_FRAMES, FRAMES_PER_BEAT);
    return {floor_div(beat, BEATS_PER_BAR) + 1, static_cast<int>(beat - floor_div(beat, BEATS_PER_BAR) * BEATS_PER_BAR) + 1};
}

Loop section_loop(int64_t position) {
    const int64_t section = floor_div(position + DEMO_TIME_OFFSET_FRAMES, FRAMES_PER_SECTION);
    // The first section starts at -18,522, ahead of the sound, so its loop begins at frame 0 once
    // clamped.
    const int64_t start = section * FRAMES_PER_SECTION - DEMO_TIME_OFFSET_FRAMES;
    return {true, clamp_position(start), clamp_position(start + FRAMES_PER_SECTION)};
}

int64_t loop_wrap(const Loop& loop, int64_t position) {
    if (!loop.on || loop.in >= loop.out || position < loop.out) return position;
    return loop.in;
}
