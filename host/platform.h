// What the show needs from a platform. Each platform file (platform_sdl.cpp on Linux,
// platform_win32.cpp on Windows, platform_web.cpp in browsers) provides all of it, with
// window_init and window_close of demo_window.h. The show's control flow (show.cpp) calls
// it; the web's main (main_web.cpp) opens and closes the window itself; the exporter and the
// GL test context open their offscreen window with window_init and look up OpenGL functions
// with platform_gl_lookup.
#pragma once

#include "host/demo_window.h"

// The program's own module handle (null where the platform has none).
void* platform_instance();

// From here on SIGINT, SIGTERM and SIGHUP end the run like a quit request: the next drain
// reports it, and a message box that is up goes away. (Win32: nothing to do; a GUI program
// learns of its end through window messages.)
void platform_catch_quit_signals();

// A Yes/No question; anything but Yes (no answer, or no way to ask) counts as No.
bool platform_ask_yes_no(const char* text, const char* caption);

enum class MessageIcon { none, warning };

// A blocking message box; owner is a DemoWindow.window or null. Where no box can be
// shown the text goes to stderr; on Linux it always goes to stderr as well.
void platform_message(void* owner, const char* text, const char* caption, MessageIcon icon);

// Keys that a tool acts on, named apart from any platform's key codes.
enum class Key { other, escape, space, left, right, page_up, page_down, home, l, i, o, tab, f1, s, f12, m, p };

struct PressedKey {
    Key key = Key::other;
    bool shift = false, ctrl = false;
};

// What a tool in the show's window hears of its events beside a quit request (the show sets
// none): every native event first (an SDL_Event over SDL2, an MSG on Win32), which it may
// take by returning true; then each key pressed that it did not take.
struct PlatformEvents {
    bool (*native)(const void* event) = nullptr;
    void (*key)(PressedKey press) = nullptr;
};

extern PlatformEvents platform_events;

// Handles every pending window message, handing them to platform_events on the way.
// Returns true when a quit request was among them (Escape, closing the window, a quit
// signal).
bool platform_drain_messages();

// The window's title.
void platform_set_title(const char* title);

// The size in pixels of the window's drawing surface.
void platform_drawable_size(int* width, int* height);

// Presents the finished back buffer of demo_window.
void platform_present();

// The display's frame interval in milliseconds: its refresh rate's, 60 Hz where it tells
// none.
double platform_display_interval_ms();

// Address of an OpenGL function of the current context, or null.
void* platform_gl_lookup(const char* name);
