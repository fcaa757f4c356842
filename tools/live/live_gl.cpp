/*
 * Fills one shared table of function pointers through the caller's lookup; live_gl_load must
 * succeed before gl_delete_program is called.
 */
#include "tools/live/live_gl.h"

LiveGl live_gl;

namespace {

template <typename Function>
bool load(void* (*lookup)(const char*), const char* name, Function* function) {
    *function = reinterpret_cast<Function>(lookup(name));
    return *function != nullptr;
}

}  // namespace

const char* live_gl_load(void* (*lookup)(const char* name)) {
    LiveGl& g = live_gl;
    // The first failure ends the loading, so the entries after it are not looked up.
    if (!load(lookup, "glDeleteProgram", &g.glDeleteProgram)) return "glDeleteProgram";
    if (!load(lookup, "glBlitFramebuffer", &g.glBlitFramebuffer)) return "glBlitFramebuffer";
    return nullptr;
}

void gl_delete_program(GLuint program) { live_gl.glDeleteProgram(program); }
