// What the driver and the GL state say about every draw a test makes: errors and
// high-severity messages from the driver's debug output (glGetError where it has none), and
// rendering feedback loops, which WebGL refuses and desktop drivers leave undefined (a
// texture that the current program can sample, bound while it is attached to the
// framebuffer being drawn into). Every draw of the passes goes through glRects, which the
// test binary that links this file intercepts.
#pragma once

#include <string>
#include <vector>

// Starts watching in the current context: installs the debug callback where the context
// offers one, and clears what was counted.
void gl_state_check_start();

// What was seen since the start, one line per finding (empty when all was well).
const std::vector<std::string>& gl_state_findings();

// True when the context reports through a debug callback (else glGetError is read).
bool gl_state_check_has_debug_output();
