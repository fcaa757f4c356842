/*
 * Reports progress on stderr in one of two ways, chosen once by progress_on_stderr. On a terminal
 * a single line with a bar is redrawn in place; elsewhere whole lines are written, and
 * progress_show holds back those that would add little. The Progress object carries what was last
 * drawn or said from call to call, so one job should keep using the same one.
 */
#include "tools/export/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using steady = std::chrono::steady_clock;

constexpr int BAR_WIDTH = 30;

// Taking total as at least 1 avoids dividing by zero. 37 of 120 gives 30, rounded down, so 100
// appears only when done reaches total.
int percent(long long done, long long total) { return static_cast<int>(100 * done / std::max(total, 1LL)); }

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string progress_text(const Progress& progress, long long done, long long total, const std::string& detail) {
    char figure[16];
    std::snprintf(figure, sizeof figure, "%3d%%", percent(done, total));
    std::string text = progress.label;
    if (progress.terminal) {
        const int filled = static_cast<int>(BAR_WIDTH * done / std::max(total, 1LL));
        text += "[" + std::string(filled, '#') + std::string(BAR_WIDTH - filled, ' ') + "] ";
    }
    text += figure;
    if (!detail.empty()) text += "  " + detail;
    return text;
}

// On a terminal: text drawn over the line before (spaces over what is left of a longer
// one), the line ended when `last`.
void redraw(Progress* progress, const std::string& text, bool last) {
    // If the last text had 40 characters and this one has 34, 6 spaces wipe the rest. After a
    // newline nothing is left to wipe, so drawn goes back to 0.
    const int drawn = static_cast<int>(text.size());
    write_out("\r" + text + std::string(std::max(progress->drawn - drawn, 0), ' ') + (last ? "\n" : ""));
    progress->drawn = last ? 0 : drawn;
}

}  // namespace

Progress progress_on_stderr(std::string label) {
    Progress progress;
    progress.label = std::move(label);
    progress.terminal = isatty(STDERR_FILENO) != 0;
    progress.said_at = steady::now();
    return progress;
}

void progress_show(Progress* progress, long long done, long long total, const std::string& detail) {
    const std::string text = progress_text(*progress, done, total, detail);
    if (progress->terminal) {
        redraw(progress, text, done >= total);
        return;
    }
    const int tenths = static_cast<int>(10 * done / std::max(total, 1LL));
    const steady::time_point now = steady::now();
    // A line is skipped only if no new tenth is reached, the work is unfinished and the last line
    // is recent. 37 of 120 is tenth 3, so 40 of 120 stays quiet until the time is up, while 48 of
    // 120 speaks at once.
    if (tenths <= progress->tenths && done < total &&
        std::chrono::duration<double>(now - progress->said_at).count() < PROGRESS_LINE_EVERY_S)
        return;
    progress->tenths = tenths;
    progress->said_at = now;
    write_out(text + "\n");
}

void progress_end(Progress* progress, const std::string& text) {
    const std::string line = progress->label + text;
    if (progress->terminal) {
        redraw(progress, line, true);
        return;
    }
    write_out(line + "\n");
}
