// WebGL2's elapsed-time queries: only through EXT_disjoint_timer_query_webgl2, which a
// browser may or may not expose (Emscripten's GL functions reach it once it is enabled).
// Answers arrive no sooner than the next animation frame.
#define GL_GLEXT_PROTOTYPES
#include <emscripten/html5.h>

#include "direction/gpu_query.h"

#ifndef GL_GPU_DISJOINT_EXT
#define GL_GPU_DISJOINT_EXT 0x8FBB
#endif

// (The lookup is the desktop's way; the browser's extension is asked for by name.)
bool gpu_query_init(GlLookup, int count, GLuint* queries) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context <= 0 || !emscripten_webgl_enable_extension(context, "EXT_disjoint_timer_query_webgl2"))
        return false;
    glGenQueries(count, queries);
    // An interruption before the first frame says nothing about it.
    gpu_query_disjoint();
    return true;
}

void gpu_query_begin(GLuint query) { glBeginQuery(GL_TIME_ELAPSED_EXT, query); }

void gpu_query_end() { glEndQuery(GL_TIME_ELAPSED_EXT); }

bool gpu_query_available(GLuint query) {
    GLuint available = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}

uint64_t gpu_query_ns(GLuint query) {
    GLuint64 ns = 0;
    glGetQueryObjectui64vEXT(query, GL_QUERY_RESULT, &ns);
    return ns;
}

// Reading the flag clears it.
bool gpu_query_disjoint() {
    GLint happened = 0;
    glGetIntegerv(GL_GPU_DISJOINT_EXT, &happened);
    return happened != 0;
}
