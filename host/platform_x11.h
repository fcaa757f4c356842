// What the show on Linux does around X11's ways, beside the SDL window code
// (platform_sdl.cpp). Linux only.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>

// A quit signal seen since start-up (SIGINT, SIGTERM, SIGHUP), or 0; set in
// platform_sdl.cpp's handler. Retries stop once it is set.
extern std::atomic<int> quit_signal;

// SDL shows its X11 message boxes from a forked child and waits for it; a signal that ends
// the show must end that child too, or the box would stay on screen for good. The child
// inherits the show's very handler, so only SIGKILL ends it. This kills every child of the
// main thread (the one that shows the boxes), listed in /proc; async-signal-safe.
void kill_message_box_children();

// A window destroyed by another X client (a raw XDestroyWindow, `xdotool windowclose`)
// makes every later drawing call fail with BadWindow, BadDrawable or GLXBadDrawable, which
// Xlib's default handler answers by ending the process with 1. watch_x_window puts in a
// handler, through the Xlib that SDL loaded, that takes errors about this window as the
// viewer closing it (x_window_destroyed then says so) and passes all others on to the
// handler that was there before. Nothing happens off X11.
void watch_x_window(SDL_Window* window);
bool x_window_destroyed();
// After the window is destroyed: the errors about it still queued arrive now, while the
// handler is in place, and the window is forgotten.
void x_window_unwatch();

// A loaded X server may refuse a new client for a moment: connect() gives EAGAIN while its
// queue of connections waiting to be accepted is full. With a display named, attempt is
// tried a few more times, 100 ms apart, before it counts as failed; true once it succeeds.
bool with_x_retries(const std::function<bool()>& attempt);

// SDL tries each video driver once and, when the X display refuses it, falls back to its
// offscreen driver without a word. Unless a driver is asked for, this asks for X11 by name,
// with retries; true when it started. Otherwise video is started again as at first, so
// that a message names the driver SDL fell back to.
bool x11_started_on_retry();
