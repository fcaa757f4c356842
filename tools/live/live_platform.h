// What the live view needs of its system beyond the show's platform seam (host/platform.h):
// the panel's platform backend, where the executable is, and why the window did not open.
// live_platform_sdl.cpp on Linux, live_platform_win32.cpp on Windows.
#pragma once

#include <string>

#include "host/demo_window.h"

// Dear ImGui's backend for the window: started after the context, told of every native
// event (true for the mouse's, which the panel may take), begun each frame, shut down.
bool panel_platform_init(const DemoWindow& window);
bool panel_platform_event(const void* native);
void panel_platform_new_frame();
void panel_platform_shutdown();

// Where the view's lines go when nothing took its output: on Windows, the console it was
// started from, if any (a program without a console of its own writes nowhere otherwise).
void console_attach();

// The folder the running executable is in; empty when the system does not say.
std::string executable_folder();

// Why window_init failed, in the system's words.
std::string window_error();
