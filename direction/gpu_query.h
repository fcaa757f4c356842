// Elapsed-time queries as the platform's GL offers them, for gpu_timers.cpp: the desktop's
// GL_TIME_ELAPSED with its functions looked up by name (gpu_query_desktop.cpp), or WebGL2's
// through the browser's EXT_disjoint_timer_query_webgl2 (gpu_query_web.cpp).
#pragma once

#include <cstdint>

#include "gl/gl_entry_points.h"

// Makes count queries into queries; false when the context has no elapsed-time queries.
bool gpu_query_init(GlLookup lookup, int count, GLuint* queries);

// Starts and ends the one elapsed-time query that may run at a time.
void gpu_query_begin(GLuint query);
void gpu_query_end();

// Whether the query's answer has arrived, and then the answer in nanoseconds.
bool gpu_query_available(GLuint query);
uint64_t gpu_query_ns(GLuint query);

// True once after the GPU's timing was interrupted (its clock reset or changed): the answers
// still outstanding then are not to be trusted. Desktop GL has no such report: never.
bool gpu_query_disjoint();
