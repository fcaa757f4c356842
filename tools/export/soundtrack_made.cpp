#include "tools/export/soundtrack_made.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/composer/render.h"
#include "assets/composer/timing.h"
#include "audio/soundtrack.h"
#include "tools/export/soundtrack_block.h"

static_assert(SOUNDTRACK_BLOCK_BYTES == SOUNDTRACK_BYTES);
static_assert(SOUNDTRACK_LENGTH * SOUNDTRACK_FRAME_BYTES == SOUNDTRACK_BYTES);

namespace {

using steady = std::chrono::steady_clock;

// A quick render shows nothing; a slow one shows its progress from half a second on, on a
// terminal only: in a log, where failures are one line each, it would only add lines.
constexpr double PROGRESS_AFTER_S = 0.5;

steady::time_point started;
bool progress_shown = false;

void show_progress(int64_t done, int64_t total) {
    if (!progress_shown && isatty(STDERR_FILENO) == 0) return;
    if (!progress_shown && std::chrono::duration<double>(steady::now() - started).count() < PROGRESS_AFTER_S) return;
    progress_shown = true;
    std::fprintf(stderr, "\rmaking the soundtrack: %3d%% ", static_cast<int>(100 * done / (total > 0 ? total : 1)));
}

}  // namespace

const unsigned char* soundtrack_made() {
    static bool made = false;
    if (made) return soundtrack_pcm;
    started = steady::now();
    RenderOptions options;
    options.progress = show_progress;
    const std::vector<int16_t> samples = render_soundtrack(options);
    // Little-endian samples, as the show's embedded file holds them.
    std::memcpy(soundtrack_block(), samples.data(), SOUNDTRACK_BYTES);
    if (progress_shown) {
        std::fprintf(stderr, "\rmaking the soundtrack: 100%%, %.1f s\n",
                     std::chrono::duration<double>(steady::now() - started).count());
    }
    made = true;
    return soundtrack_pcm;
}
