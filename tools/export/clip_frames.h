// Which frames a run of frames, a clip or a part of a clip holds, and when each is drawn.
#pragma once

#include <optional>

constexpr long FRAMES_MAX = 10'000'000;  // most frames one `frames` run or clip may hold

// The frames from `from` to `to` (not before it) inclusive at fps a second, a thousandth of
// a frame short of the next whole frame still counting as reaching it, so an end time
// printed to nine digits gets its frame; nothing when above FRAMES_MAX.
std::optional<long> frames_count(double from, double to, double fps);

// The frames of a clip from `from` up to `to` (not reaching it) at fps a second, a frame
// within a thousandth of `to` counting as reaching it, so clips of adjacent ranges never
// share a frame; nothing when above FRAMES_MAX.
std::optional<long> clip_frame_count(double from, double to, double fps);

// The frames of part k (from 1) of n of a clip of `frames` frames: split at whole frames,
// the counts differing by at most one.
struct FrameSpan {
    long first = 0, count = 0;
};
FrameSpan part_span(long frames, long k, long n);

// The demo time of frame k, computed in double so late frames do not drift.
float frames_time(double from, double fps, long k);
