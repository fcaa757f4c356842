#include "tools/export/soundtrack_made.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/composer/render.h"
#include "assets/composer/timing.h"
#include "audio/soundtrack.h"
#include "tools/export/progress.h"
#include "tools/export/soundtrack_block.h"

static_assert(SOUNDTRACK_BLOCK_BYTES == SOUNDTRACK_BYTES);
static_assert(SOUNDTRACK_LENGTH * SOUNDTRACK_FRAME_BYTES == SOUNDTRACK_BYTES);

namespace {

using steady = std::chrono::steady_clock;

// A quick render shows nothing; a slow one shows its progress from half a second on, on a
// terminal only: in a log, where failures are one line each, it would only add lines.
constexpr double PROGRESS_AFTER_S = 0.5;

steady::time_point started;
Progress shown;
bool progress_shown = false;

void show_progress(int64_t done, int64_t total) {
    if (!progress_shown && !shown.terminal) return;
    if (!progress_shown && std::chrono::duration<double>(steady::now() - started).count() < PROGRESS_AFTER_S) return;
    progress_shown = true;
    // The last figure is said with the time taken, below.
    if (done < total) progress_show(&shown, done, total, "");
}

}  // namespace

const unsigned char* soundtrack_made() {
    static bool made = false;
    if (made) return soundtrack_pcm;
    started = steady::now();
    shown = progress_on_stderr("making the soundtrack: ");
    RenderOptions options;
    options.progress = show_progress;
    const std::vector<int16_t> samples = render_soundtrack(options);
    // Little-endian samples, as the show's embedded file holds them.
    std::memcpy(soundtrack_block(), samples.data(), SOUNDTRACK_BYTES);
    if (progress_shown) {
        char text[48];
        std::snprintf(text, sizeof text, "100%%, %.1f s", std::chrono::duration<double>(steady::now() - started).count());
        progress_end(&shown, text);
    }
    made = true;
    return soundtrack_pcm;
}
