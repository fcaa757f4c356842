// Progress of long work on stderr. On a terminal: one line drawn again in place, with a bar.
// Anywhere else (a log file, a pipe, a batch system's output file): whole lines, one each
// time the work passes a tenth and at least every PROGRESS_LINE_EVERY_S seconds, so that a
// log reads as lines and holds no carriage returns.
#pragma once

#include <chrono>
#include <string>

constexpr double PROGRESS_LINE_EVERY_S = 10.0;

struct Progress {
    std::string label;  // starts every line, e.g. "part 2/8: "
    bool terminal = false;
    int tenths = 0;     // lines only: the tenths of the work said so far
    std::chrono::steady_clock::time_point said_at{};
    int drawn = 0;      // terminal only: the length of the line drawn last
};

// For stderr as it is now: a terminal or not.
Progress progress_on_stderr(std::string label);

// `done` of `total`, then `detail` (counts, rates, time left; may be empty). On a terminal
// the line ends when done reaches total.
void progress_show(Progress* progress, long long done, long long total, const std::string& detail);

// The work is over: on a terminal, the line drawn so far is replaced by `text` and ended;
// elsewhere `text` is a line of its own.
void progress_end(Progress* progress, const std::string& text);
