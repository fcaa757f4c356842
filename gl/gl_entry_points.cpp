/*
 * Fills the global table of GL function pointers from a parallel list of names, using the caller's
 * lookup. Calls through the table are valid only after a load has returned -1.
 */
#include "gl/gl_entry_points.h"

#include <cstring>
#include <initializer_list>

#include "gl/gl_dialect.h"

// The position of a name decides which pointer it fills. The size check below catches a wrong
// count but not a wrong order, so a change here needs the same change in GlEntryPoints.
const char* const gl_entry_names[GL_ENTRY_POINT_COUNT] = {
    "glCreateShaderProgramv", "glUseProgram",      "glGetProgramiv",
    "glGetProgramInfoLog",    "glUniform1f",       "glUniform1i",
    "glActiveTexture",        "glUniform3f",       "glActiveTexture",
    "glGenFramebuffers",      "glBindFramebuffer", "glFramebufferTexture",
    "glDrawBuffers",          "glCheckFramebufferStatus",
    "glGenRenderbuffers",     "glBindRenderbuffer", "glRenderbufferStorage",
    "glFramebufferRenderbuffer",
};

GlEntryPoints gl;

// The record is a table of same-sized pointers, so entry i is written at offset i.
static_assert(sizeof(GlEntryPoints) == GL_ENTRY_POINT_COUNT * sizeof(void*));

int gl_entry_points_load(GlLookup lookup) {
    auto* table = reinterpret_cast<unsigned char*>(&gl);
    for (int i = 0; i < GL_ENTRY_POINT_COUNT; ++i) {
        if (!gl_entry_point_needed(gl_entry_names[i])) continue;
        void* address = lookup(gl_entry_names[i]);
        // Copies the address as raw bytes, whatever the function type of the member: with 8-byte
        // pointers, entry 5 (glUniform1i) lands at offset 40.
        std::memcpy(table + i * sizeof(void*), &address, sizeof(void*));
        if (address == nullptr) return i;
    }
    return -1;
}

bool gl_renderer_is_software(const char* renderer) {
    if (renderer == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Microsoft Basic Render", "GDI Generic"})
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}
