#include "direction/frame_pace.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr double TARGET_SHARE = .9;     // of the display interval
constexpr double UNDER_SHARE = .7;      // of the target, for a step up
constexpr int OVER_FRAMES = 3;          // in a row, for a step down
constexpr double UP_AFTER_S = 1.;       // of frames under, for a step up
constexpr double CHANGE_GAP_S = .5;     // between two changes
constexpr double MEMORY_S = 8.;         // how long a step's measured time is trusted
constexpr double FIRST_TRY_WAIT_S = 4.;  // interval times: the first wait before a try up
constexpr double LAST_TRY_WAIT_S = 32.;  // ... and the longest
constexpr double TRY_HELD_S = 1.;       // a try that keeps time this long has held

double median_of_recent(const FramePace& p) {
    double v[PACE_RECENT];
    std::copy_n(p.recent, p.recent_count, v);
    std::sort(v, v + p.recent_count);
    return v[p.recent_count / 2];
}

// Over the target: a GPU time past it; an interval that missed the display's interval (a
// frame locked to the display takes the whole interval however little it needed).
bool is_over(const FramePace& p, double ms) {
    if (p.source == FrameTimeSource::interval) return ms > 1.05 * p.interval_ms + 1.;
    return ms > pace_target_ms(p);
}

// A step's predicted time: its own time if it was measured lately in this shot, else the
// time of `from` scaled by their costs.
double predicted_ms(const FramePace& p, int step, int from, double ms, double now) {
    if (step != from && p.step_seen[step] >= 0. && now - p.step_seen[step] <= MEMORY_S) return p.step_ms[step];
    return ms * pace_step_cost(step) / pace_step_cost(from);
}

int best_fitting_step(const FramePace& p, int first, int from, double ms, double now) {
    for (int step = first; step < PACE_STEPS; ++step)
        if (predicted_ms(p, step, from, ms, now) <= pace_target_ms(p)) return step;
    return PACE_STEPS - 1;
}

void forget_frames(FramePace* p) {
    p->recent_count = 0;
    p->over_in_row = 0;
    p->under_since = -1.;
    p->in_time_since = -1.;
}

void change_step(FramePace* p, int step, double now) {
    p->step = step;
    p->last_change = now;
    forget_frames(p);
}

}  // namespace

PaceStep pace_step(int step) {
    if (step <= 0) return {Light::exact, 1.f};
    return {Light::map, SCALE_LADDER[std::min(step, PACE_STEPS - 1) - 1]};
}

double pace_step_cost(int step) {
    const PaceStep s = pace_step(step);
    return (s.light == Light::map ? MAP_LIGHT_COST : 1.) * s.scale * s.scale;
}

FramePace pace_start(double interval_ms, FrameTimeSource source) {
    FramePace p;
    p.interval_ms = interval_ms;
    p.source = source;
    p.try_wait = FIRST_TRY_WAIT_S;
    std::fill(std::begin(p.step_seen), std::end(p.step_seen), -1.);
    return p;
}

double pace_target_ms(const FramePace& pace) { return TARGET_SHARE * pace.interval_ms; }

int pace_frame(FramePace* p, const PaceSample& s) {
    const double now = s.seconds;
    if (s.shot != p->shot) {
        // A new shot: what was measured before says little about it.
        p->shot = s.shot;
        forget_frames(p);
        std::fill(std::begin(p->step_seen), std::end(p->step_seen), -1.);
        p->tried_from = -1;
        p->reaiming = true;
    }
    if (s.step != p->step) return p->step;

    if (p->recent_count == PACE_RECENT) std::copy(p->recent + 1, p->recent + PACE_RECENT, p->recent);
    p->recent_count = std::min(p->recent_count + 1, PACE_RECENT);
    p->recent[p->recent_count - 1] = s.ms;
    p->step_ms[p->step] = s.ms;
    p->step_seen[p->step] = now;

    if (p->reaiming) {
        if (p->recent_count < PACE_RECENT) return p->step;
        p->reaiming = false;
        const int aim = best_fitting_step(*p, 0, p->step, median_of_recent(*p), now);
        if (aim != p->step) change_step(p, aim, now);
        return p->step;
    }

    const bool over = is_over(*p, s.ms);
    p->over_in_row = over ? p->over_in_row + 1 : 0;
    const bool may_change = now - p->last_change >= CHANGE_GAP_S;

    if (p->over_in_row >= OVER_FRAMES && p->step < PACE_STEPS - 1 && may_change) {
        if (p->tried_from >= 0) {
            // A try up that failed: back where it started, and a longer wait before the next.
            const int back = p->tried_from;
            p->tried_from = -1;
            p->try_wait = std::min(2. * p->try_wait, LAST_TRY_WAIT_S);
            change_step(p, back, now);
        } else {
            change_step(p, best_fitting_step(*p, p->step + 1, p->step, median_of_recent(*p), now), now);
        }
        return p->step;
    }

    if (s.ms < UNDER_SHARE * pace_target_ms(*p)) {
        if (p->under_since < 0.) p->under_since = now;
        if (now - p->under_since >= UP_AFTER_S && may_change && p->step > 0 &&
            predicted_ms(*p, p->step - 1, p->step, s.ms, now) <= pace_target_ms(*p)) {
            change_step(p, p->step - 1, now);
            return p->step;
        }
    } else {
        p->under_since = -1.;
    }

    if (p->source == FrameTimeSource::interval && p->step > 0) {
        if (over) {
            p->in_time_since = -1.;
        } else if (p->in_time_since < 0.) {
            p->in_time_since = now;
        }
        if (p->tried_from >= 0 && now - p->last_change >= TRY_HELD_S) {
            p->tried_from = -1;
            p->try_wait = FIRST_TRY_WAIT_S;
        }
        if (p->tried_from < 0 && p->in_time_since >= 0. && now - p->in_time_since >= p->try_wait) {
            const int from = p->step;
            change_step(p, from - 1, now);
            p->tried_from = from;
        }
    }
    return p->step;
}
