#include "direction/gpu_timers.h"

#include "direction/gpu_query.h"

namespace {

// How many frames a query may take to answer before its slot is taken again: a browser whose
// GPU is busy answers four or five frames late (seen in Chromium on its software renderer).
constexpr int FRAMES_IN_FLIGHT = 8;

// One elapsed-time query a pass, in a ring of frames.
struct Timers {
    bool ready = false;
    GLuint queries[FRAMES_IN_FLIGHT][TIMED_PASSES] = {};
    uint32_t tags[FRAMES_IN_FLIGHT] = {};
    bool pending[FRAMES_IN_FLIGHT] = {};
    int current = 0;
    double pass_ms[TIMED_PASSES] = {};
    uint32_t tag = 0;
};

Timers timers;

void end_pass(Pass pass, void*) { gpu_timers_pass_end(static_cast<int>(pass)); }

}  // namespace

bool gpu_timers_init(GlLookup lookup) {
    timers = Timers{};
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!gpu_query_init(lookup, FRAMES_IN_FLIGHT * TIMED_PASSES, &timers.queries[0][0])) return false;
    timers.ready = glGetError() == GL_NO_ERROR;
    return timers.ready;
}

void gpu_timers_frame_start(uint32_t tag) {
    if (!timers.ready) return;
    // The slot about to be reused is dropped if it never answered.
    timers.pending[timers.current] = false;
    timers.tags[timers.current] = tag;
    gpu_query_begin(timers.queries[timers.current][0]);
}

void gpu_timers_pass_end(int pass) {
    if (!timers.ready) return;
    gpu_query_end();
    if (pass + 1 < TIMED_PASSES) gpu_query_begin(timers.queries[timers.current][pass + 1]);
}

bool gpu_timers_frame_end() {
    if (!timers.ready) return false;
    timers.pending[timers.current] = true;
    timers.current = (timers.current + 1) % FRAMES_IN_FLIGHT;
    // After an interruption of the GPU's timing every frame still outstanding may have run
    // across it: none of them is read.
    if (gpu_query_disjoint()) {
        for (bool& pending : timers.pending) pending = false;
        return false;
    }
    bool read = false;
    // The older frames still pending, oldest first: read each that has answered.
    for (int age = FRAMES_IN_FLIGHT - 1; age >= 1; --age) {
        const int slot = (timers.current + FRAMES_IN_FLIGHT - age) % FRAMES_IN_FLIGHT;
        if (!timers.pending[slot]) continue;
        if (!gpu_query_available(timers.queries[slot][TIMED_PASSES - 1])) break;
        for (int i = 0; i < TIMED_PASSES; ++i)
            timers.pass_ms[i] = static_cast<double>(gpu_query_ns(timers.queries[slot][i])) * 1e-6;
        timers.tag = timers.tags[slot];
        timers.pending[slot] = false;
        read = true;
    }
    return read;
}

double gpu_pass_ms(int pass) { return timers.pass_ms[pass]; }

double gpu_frame_ms() {
    double sum = 0.;
    for (double ms : timers.pass_ms) sum += ms;
    return sum;
}

uint32_t gpu_frame_tag() { return timers.tag; }

PassHook gpu_timers_pass_hook() { return {end_pass, nullptr}; }
