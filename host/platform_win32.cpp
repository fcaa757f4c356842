// The show on Win32 and WGL: window class, display mode, window, pixel format, context,
// window procedure, message drain and message boxes, all through the ANSI calls.
#include "gl/gl.h"

#include <cstdio>

#include "direction/configured_size.h"
#include "host/platform.h"

namespace {

// Given unchanged to ChoosePixelFormat and SetPixelFormat.
const PIXELFORMATDESCRIPTOR pixel_format_request = {
    sizeof(PIXELFORMATDESCRIPTOR),                               // nSize
    1,                                                           // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,  // dwFlags
    PFD_TYPE_RGBA,                                               // iPixelType
    32,                                                          // cColorBits
    0, 0, 0, 0, 0, 0,                                            // red, green, blue bits and shifts
    8,                                                           // cAlphaBits
    0,                                                           // cAlphaShift
    0, 0, 0, 0, 0,                                               // accumulation bits
    32,                                                          // cDepthBits
    0,                                                           // cStencilBits
    0,                                                           // cAuxBuffers
    PFD_MAIN_PLANE,                                              // iLayerType
    0,                                                           // bReserved
    0, 0, 0,                                                     // layer, visible and damage masks
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

constexpr DWORD full_screen_style = WS_POPUP | WS_VISIBLE;
constexpr DWORD windowed_style = WS_POPUP | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
static_assert(full_screen_style == 0x90000000 && windowed_style == 0x90CF0000);

HINSTANCE instance_of(const DemoWindow* w) { return static_cast<HINSTANCE>(w->instance); }
HDC device_context_of(const DemoWindow* w) { return static_cast<HDC>(w->device_context); }
HGLRC gl_context_of(const DemoWindow* w) { return static_cast<HGLRC>(w->gl_context); }
HWND window_of(const DemoWindow* w) { return static_cast<HWND>(w->window); }

LRESULT CALLBACK wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        // Sent once during window creation too, before any context exists; the call then
        // does nothing and a new context starts with the window's size anyway.
        glViewport(0, 0, LOWORD(lparam), HIWORD(lparam));
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_KEYDOWN:  // the Escape key
    case WM_CHAR:     // the Escape character, from TranslateMessage
        if (wparam == 27) {
            PostQuitMessage(0);
            return 0;
        }
        break;
    case WM_CLOSE:
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER) return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

void* platform_instance() { return GetModuleHandleA(nullptr); }

void platform_catch_quit_signals() {}

bool platform_ask_yes_no(const char* text, const char* caption) {
    return MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void platform_message(void* owner, const char* text, const char* caption, MessageIcon icon) {
    // Every box is followed by the end of the run. When the window has just been destroyed,
    // its WM_DESTROY has left a quit message in the queue, which would close the box at
    // once; take it out so the box waits for the viewer.
    MSG pending;
    while (PeekMessageA(&pending, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    const UINT style = MB_OK | (icon == MessageIcon::warning ? MB_ICONWARNING : 0);
    if (MessageBoxA(static_cast<HWND>(owner), text, caption, style) == 0) {
        // No box could be shown (no desktop); stderr reaches a console or a redirection.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
}

int window_init(DemoWindow* w) {
    WNDCLASSA window_class = {};
    window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = wnd_proc;
    window_class.hInstance = instance_of(w);
    window_class.hbrBackground = CreateSolidBrush(0x102030);  // the class owns it from here
    window_class.lpszClassName = w->class_name;
    if (RegisterClassA(&window_class) == 0) return 0;

    const int32_t width = configured_size.width;
    const int32_t height = configured_size.height;
    DWORD extended_style = 0;
    DWORD style = windowed_style;
    if (w->full_screen) {
        DEVMODEA mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = 32;
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return 0;
        while (ShowCursor(FALSE) >= 0) {
        }
        extended_style = WS_EX_APPWINDOW;
        style = full_screen_style;
    }

    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, style, FALSE);
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;
    // Read after the mode change, so a full-screen window lands at (0, 0). The shift
    // rounds toward minus infinity; a window larger than the screen gets a negative place.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) >> 1;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) >> 1;

    HWND window = CreateWindowExA(extended_style, w->class_name, "Vantorel", style, x, y,
                                  outer_width, outer_height, nullptr, nullptr, instance_of(w),
                                  nullptr);
    w->window = window;
    if (window == nullptr) return 0;

    HDC device_context = GetDC(window);
    w->device_context = device_context;
    if (device_context == nullptr) return 0;

    const int pixel_format = ChoosePixelFormat(device_context, &pixel_format_request);
    if (pixel_format == 0) return 0;
    if (!SetPixelFormat(device_context, pixel_format, &pixel_format_request)) return 0;

    // A plain context: no version or profile asked for, which drivers answer with their
    // newest compatibility profile.
    HGLRC gl_context = wglCreateContext(device_context);
    w->gl_context = gl_context;
    if (gl_context == nullptr) return 0;
    return wglMakeCurrent(device_context, gl_context) ? 1 : 0;
}

void window_close(DemoWindow* w) {
    if (w->gl_context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gl_context_of(w));
    }
    if (w->device_context != nullptr) ReleaseDC(window_of(w), device_context_of(w));
    if (w->window != nullptr) DestroyWindow(window_of(w));
    UnregisterClassA(w->class_name, instance_of(w));
    if (w->full_screen) {
        ChangeDisplaySettingsA(nullptr, 0);
        while (ShowCursor(TRUE) < 0) {
        }
    }
}

PlatformEvents platform_events;

namespace {

Key key_of(WPARAM code) {
    switch (code) {
    case VK_ESCAPE: return Key::escape;
    case VK_SPACE: return Key::space;
    case VK_LEFT: return Key::left;
    case VK_RIGHT: return Key::right;
    case VK_PRIOR: return Key::page_up;
    case VK_NEXT: return Key::page_down;
    case VK_HOME: return Key::home;
    case 'L': return Key::l;
    case 'I': return Key::i;
    case 'O': return Key::o;
    case VK_TAB: return Key::tab;
    case VK_F1: return Key::f1;
    case 'S': return Key::s;
    case VK_F12: return Key::f12;
    case 'M': return Key::m;
    case 'P': return Key::p;
    default: return Key::other;
    }
}

}  // namespace

bool platform_drain_messages() {
    bool quit = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quit = true;
        if (platform_events.native != nullptr && platform_events.native(&message)) continue;
        if (message.message == WM_KEYDOWN && platform_events.key != nullptr)
            platform_events.key({key_of(message.wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                                 (GetKeyState(VK_CONTROL) & 0x8000) != 0});
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return quit;
}

void platform_present() { SwapBuffers(device_context_of(&demo_window)); }

double platform_display_interval_ms() {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default rate.
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency <= 1) return 1000. / 60.;
    return 1000. / mode.dmDisplayFrequency;
}

void platform_set_title(const char* title) { SetWindowTextA(window_of(&demo_window), title); }

void platform_drawable_size(int* width, int* height) {
    RECT client = {};
    GetClientRect(window_of(&demo_window), &client);
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

void* platform_gl_lookup(const char* name) {
    return reinterpret_cast<void*>(wglGetProcAddress(name));
}
