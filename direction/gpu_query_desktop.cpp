// Desktop GL's elapsed-time queries (core since 3.3), looked up from the context.
#include "direction/gpu_query.h"

namespace {

struct QueryGl {
    PFNGLGENQUERIESPROC glGenQueries;
    PFNGLBEGINQUERYPROC glBeginQuery;
    PFNGLENDQUERYPROC glEndQuery;
    PFNGLGETQUERYOBJECTIVPROC glGetQueryObjectiv;
    PFNGLGETQUERYOBJECTUI64VPROC glGetQueryObjectui64v;
};

// Filled by gpu_query_init; begin, end and the two result calls go through these pointers, so they
// need an init that returned true.
QueryGl q;

template <typename Function>
bool load(GlLookup lookup, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(lookup(name));
    return *function != nullptr;
}

}  // namespace

bool gpu_query_init(GlLookup lookup, int count, GLuint* queries) {
    // Drops the pointers of an earlier context. The chain below stops at the first name not found,
    // leaving queries unwritten.
    q = QueryGl{};
    if (!load(lookup, "glGenQueries", &q.glGenQueries) || !load(lookup, "glBeginQuery", &q.glBeginQuery) ||
        !load(lookup, "glEndQuery", &q.glEndQuery) || !load(lookup, "glGetQueryObjectiv", &q.glGetQueryObjectiv) ||
        !load(lookup, "glGetQueryObjectui64v", &q.glGetQueryObjectui64v))
        return false;
    q.glGenQueries(count, queries);
    return true;
}

void gpu_query_begin(GLuint query) { q.glBeginQuery(GL_TIME_ELAPSED, query); }

void gpu_query_end() { q.glEndQuery(GL_TIME_ELAPSED); }

bool gpu_query_available(GLuint query) {
    // Stays 0 if the GL call fails, which then reads as not answered yet.
    GLint available = 0;
    q.glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}

uint64_t gpu_query_ns(GLuint query) {
    GLuint64 ns = 0;
    // Asking for the result waits until the GPU has it, so callers check gpu_query_available
    // first. 32 bits of nanoseconds would overflow after about 4.3 seconds.
    q.glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    return ns;
}

bool gpu_query_disjoint() { return false; }
