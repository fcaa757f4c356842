// The maker's panel (Dear ImGui), drawn over the window after the frame has been scaled
// into it: the timeline strip (click or drag to seek), the times, and each pass's GPU
// time. The compiler's log of a failed build is drawn over the picture whether the panel
// is shown or not.
#pragma once

#include "host/demo_window.h"

bool panel_init(const DemoWindow& window);

// Hands a native event of the window (an SDL_Event, or a Win32 MSG) to the panel; true when the panel takes
// it (a click on the panel).
bool panel_event(const void* event);

// Builds and draws the panel and the log into the window's framebuffer, which is bound.
void panel_draw(const char* errors);

void panel_shutdown();
