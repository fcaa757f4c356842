#include "direction/gpu_timers.h"

namespace {

constexpr int FRAMES_IN_FLIGHT = 4;

struct QueryGl {
    PFNGLGENQUERIESPROC glGenQueries;
    PFNGLBEGINQUERYPROC glBeginQuery;
    PFNGLENDQUERYPROC glEndQuery;
    PFNGLGETQUERYOBJECTIVPROC glGetQueryObjectiv;
    PFNGLGETQUERYOBJECTUI64VPROC glGetQueryObjectui64v;
};

// One elapsed-time query a pass, in a ring of frames.
struct Timers {
    QueryGl gl = {};
    bool ready = false;
    GLuint queries[FRAMES_IN_FLIGHT][TIMED_PASSES] = {};
    uint32_t tags[FRAMES_IN_FLIGHT] = {};
    bool pending[FRAMES_IN_FLIGHT] = {};
    int current = 0;
    double pass_ms[TIMED_PASSES] = {};
    uint32_t tag = 0;
};

Timers timers;

template <typename Function>
bool load(GlLookup lookup, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(lookup(name));
    return *function != nullptr;
}

void end_pass(Pass pass, void*) { gpu_timers_pass_end(static_cast<int>(pass)); }

}  // namespace

bool gpu_timers_init(GlLookup lookup) {
    timers = Timers{};
    QueryGl& q = timers.gl;
    if (!load(lookup, "glGenQueries", &q.glGenQueries) || !load(lookup, "glBeginQuery", &q.glBeginQuery) ||
        !load(lookup, "glEndQuery", &q.glEndQuery) || !load(lookup, "glGetQueryObjectiv", &q.glGetQueryObjectiv) ||
        !load(lookup, "glGetQueryObjectui64v", &q.glGetQueryObjectui64v))
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    q.glGenQueries(FRAMES_IN_FLIGHT * TIMED_PASSES, &timers.queries[0][0]);
    timers.ready = glGetError() == GL_NO_ERROR;
    return timers.ready;
}

bool gpu_timers_ready() { return timers.ready; }

void gpu_timers_frame_start(uint32_t tag) {
    if (!timers.ready) return;
    // The slot about to be reused is dropped if it never answered.
    timers.pending[timers.current] = false;
    timers.tags[timers.current] = tag;
    timers.gl.glBeginQuery(GL_TIME_ELAPSED, timers.queries[timers.current][0]);
}

void gpu_timers_pass_end(int pass) {
    if (!timers.ready) return;
    timers.gl.glEndQuery(GL_TIME_ELAPSED);
    if (pass + 1 < TIMED_PASSES) timers.gl.glBeginQuery(GL_TIME_ELAPSED, timers.queries[timers.current][pass + 1]);
}

bool gpu_timers_frame_end() {
    if (!timers.ready) return false;
    timers.pending[timers.current] = true;
    timers.current = (timers.current + 1) % FRAMES_IN_FLIGHT;
    bool read = false;
    // The older frames still pending, oldest first: read each that has answered.
    for (int age = FRAMES_IN_FLIGHT - 1; age >= 1; --age) {
        const int slot = (timers.current + FRAMES_IN_FLIGHT - age) % FRAMES_IN_FLIGHT;
        if (!timers.pending[slot]) continue;
        GLint available = 0;
        timers.gl.glGetQueryObjectiv(timers.queries[slot][TIMED_PASSES - 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) break;
        for (int i = 0; i < TIMED_PASSES; ++i) {
            GLuint64 ns = 0;
            timers.gl.glGetQueryObjectui64v(timers.queries[slot][i], GL_QUERY_RESULT, &ns);
            timers.pass_ms[i] = static_cast<double>(ns) * 1e-6;
        }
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
