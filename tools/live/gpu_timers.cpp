/*
 * Times the passes with back-to-back queries: ending one pass's query begins the next one's, and a
 * frame fills one slot of the ring. The calls go frame start, pass ends in order from 0, then
 * frame end, which moves to the next slot and collects older results. Until init succeeds, the
 * marking calls return at once.
 */
#include "tools/live/gpu_timers.h"

#include "tools/live/live_gl.h"

namespace {

constexpr int FRAMES_IN_FLIGHT = 4;

// One elapsed-time query a pass, in a ring of frames.
struct Timers {
    bool ready = false;
    GLuint queries[FRAMES_IN_FLIGHT][TIMED_PASSES] = {};
    bool pending[FRAMES_IN_FLIGHT] = {};
    int current = 0;
    double pass_ms[TIMED_PASSES] = {};
};

Timers timers;

}  // namespace

bool gpu_timers_init() {
    // Clears errors left by earlier calls, so the check below speaks of glGenQueries alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    live_gl.glGenQueries(FRAMES_IN_FLIGHT * TIMED_PASSES, &timers.queries[0][0]);
    timers.ready = glGetError() == GL_NO_ERROR;
    return timers.ready;
}

void gpu_timers_frame_start() {
    if (!timers.ready) return;
    // The slot about to be reused is dropped if it never answered.
    timers.pending[timers.current] = false;
    live_gl.glBeginQuery(GL_TIME_ELAPSED, timers.queries[timers.current][0]);
}

void gpu_timers_pass_end(int pass) {
    if (!timers.ready) return;
    live_gl.glEndQuery(GL_TIME_ELAPSED);
    if (pass + 1 < TIMED_PASSES) live_gl.glBeginQuery(GL_TIME_ELAPSED, timers.queries[timers.current][pass + 1]);
}

void gpu_timers_frame_end() {
    if (!timers.ready) return;
    timers.pending[timers.current] = true;
    timers.current = (timers.current + 1) % FRAMES_IN_FLIGHT;
    // The older frames still pending, oldest first: read each that has answered.
    for (int age = FRAMES_IN_FLIGHT - 1; age >= 1; --age) {
        // With current now 1, ages 3, 2 and 1 give slots 2, 3 and 0; slot 1 is the next to be
        // reused and is not read.
        const int slot = (timers.current + FRAMES_IN_FLIGHT - age) % FRAMES_IN_FLIGHT;
        if (!timers.pending[slot]) continue;
        GLint available = 0;
        // The last pass's query ends last, so its answer stands for the whole slot.
        live_gl.glGetQueryObjectiv(timers.queries[slot][TIMED_PASSES - 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) return;
        for (int i = 0; i < TIMED_PASSES; ++i) {
            GLuint64 ns = 0;
            live_gl.glGetQueryObjectui64v(timers.queries[slot][i], GL_QUERY_RESULT, &ns);
            // Nanoseconds to milliseconds; a newer slot read in the same call overwrites an older
            // one.
            timers.pass_ms[i] = static_cast<double>(ns) * 1e-6;
        }
        timers.pending[slot] = false;
    }
}

double gpu_pass_ms(int pass) { return timers.pass_ms[pass]; }
