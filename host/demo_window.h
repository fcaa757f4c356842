// The one window of the show, its drawing surface and its OpenGL context.
#pragma once

// Handles are kept opaque so that the portable control flow and every platform share the
// record: on Windows they hold HINSTANCE, HDC, HGLRC and HWND; over SDL2 the window and
// its GL context (the device context is the window itself).
struct DemoWindow {
    void* instance = nullptr;
    void* device_context = nullptr;
    void* gl_context = nullptr;
    void* window = nullptr;
    int full_screen = 0;
    char class_name[8] = "kest";
};

extern DemoWindow demo_window;

// 1 when the window exists and its context is current, 0 when a step failed. Leaves its
// clean-up to window_close, which releases only what was set.
int window_init(DemoWindow* w);
void window_close(DemoWindow* w);
