// The show on Linux over SDL2: window, GL context, messages, boxes. What it does around
// X11's ways (a window destroyed by another client, the message box's child, a server
// that refuses a connection for a moment) is in platform_x11.cpp.
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "direction/configured_size.h"
#include "gl/gl.h"
#include "host/platform.h"
#include "host/platform_x11.h"
#include "host/show.h"

namespace {

SDL_Window* sdl_window(const DemoWindow* w) { return static_cast<SDL_Window*>(w->window); }

// The exact display mode of the configured size with 4 bytes a pixel, if the display has it.
bool find_full_screen_mode(SDL_DisplayMode* found) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w == configured_size.width && mode.h == configured_size.height &&
            SDL_BYTESPERPIXEL(mode.format) == 4) {
            *found = mode;
            return true;
        }
    }
    return false;
}

}  // namespace

// A quit signal seen since start-up (SIGINT, SIGTERM, SIGHUP): the next drain ends the run.
// The signal may land on any thread (SDL's audio thread among them) while the main thread
// reads the flag: a lock-free atomic is safe in a handler and seen across threads.
std::atomic<int> quit_signal{0};

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the quit flag is set in a signal handler");

void on_quit_signal(int signal_number) {
    quit_signal.store(signal_number);
    kill_message_box_children();
}

// SDL's offscreen driver needs no display, and SDL falls back to it when there is none; the
// show then plays where nobody can see it. It is taken only when asked for by name.
bool video_driver_wanted() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

// libwayland-client prints its own errors to stderr ("error: XDG_RUNTIME_DIR is invalid or not
// set in the environment.") when SDL tries Wayland with no session there; the show says what a
// missing display means in a line of its own. SDL loads the library at run time, so it is
// reached the same way, and the reference taken keeps the handler in place.
void ignore_wayland_log(const char*, va_list) {}

void quiet_wayland_log() {
    static bool done = false;
    if (done) return;
    done = true;
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (wayland == nullptr) return;
    using SetHandler = void (*)(void (*)(const char*, va_list));
    const auto set_handler = reinterpret_cast<SetHandler>(dlsym(wayland, "wl_log_set_handler_client"));
    if (set_handler != nullptr) set_handler(ignore_wayland_log);
}

void set_viewport(int width, int height) {
    // SDL's window events carry each side as a whole int, so it is taken as it comes (only
    // Windows' WM_SIZE packs the sides into 16 bits each).
    glViewport(0, 0, width, height);
}

}  // namespace

void* platform_instance() { return nullptr; }

void platform_catch_quit_signals() {
    // Ours, not SDL's: SDL's handlers only post a quit event, which no prompt would see.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

bool platform_ask_yes_no(const char* text, const char* caption) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    box.numbuttons = 2;
    box.buttons = buttons;
    int answer = 0;
    if (!with_x_retries([&] { return SDL_ShowMessageBox(&box, &answer) == 0; })) {
        if (quit_signal == 0)
            std::fprintf(stderr, "vantorel: cannot show the prompt \"%s\" (%s); taking No\n", text,
                         SDL_GetError());
        return false;
    }
    return answer == 1;
}

void platform_message(void* owner, const char* text, const char* caption, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const Uint32 flags = icon == MessageIcon::warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    with_x_retries([&] { return SDL_ShowSimpleMessageBox(flags, caption, text, static_cast<SDL_Window*>(owner)) == 0; });
}

int window_init(DemoWindow* w) {
    // Stands where the window class is registered on Windows.
    quiet_wayland_log();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    if (!video_driver_wanted() && !x11_started_on_retry()) {
        std::fprintf(stderr,
                     "vantorel: no display to show the window on (SDL fell back to its %s "
                     "driver); start it from a desktop session or with DISPLAY naming an X "
                     "display, or see README.md for the other ways to watch (a browser, a video)\n",
                     SDL_GetCurrentVideoDriver());
        return 0;
    }
    SDL_DisableScreenSaver();

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The window's depth buffer is never used; 24 bits is what every driver offers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    const int width = configured_size.width;
    const int height = configured_size.height;
    SDL_Window* window = nullptr;
    if (w->full_screen) {
        SDL_DisplayMode mode;
        if (!find_full_screen_mode(&mode)) return 0;
        window = SDL_CreateWindow("Vantorel", 0, 0, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN);
        if (window == nullptr) return 0;
        w->window = window;
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) return 0;
        SDL_ShowWindow(window);
        SDL_DisplayMode current;
        if (SDL_GetWindowDisplayMode(window, &current) != 0 || current.w != width || current.h != height)
            return 0;
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        window = SDL_CreateWindow("Vantorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (window == nullptr) return 0;
        w->window = window;
    }
    w->device_context = window;

    watch_x_window(window);

    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 0;
    w->gl_context = context;
    return SDL_GL_MakeCurrent(window, context) == 0 ? 1 : 0;
}

void window_close(DemoWindow* w) {
    if (w->gl_context != nullptr) {
        SDL_GL_MakeCurrent(sdl_window(w), nullptr);
        SDL_GL_DeleteContext(w->gl_context);
    }
    // Destroying a full-screen window puts the display mode back.
    if (w->window != nullptr) SDL_DestroyWindow(sdl_window(w));
    // Errors about a window that was already gone arrive now, while our handler is in place,
    // not when SDL has put Xlib's default one back.
    x_window_unwatch();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (w->full_screen) SDL_ShowCursor(SDL_ENABLE);
}

PlatformEvents platform_events;

namespace {

Key key_of(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE: return Key::escape;
    case SDLK_SPACE: return Key::space;
    case SDLK_LEFT: return Key::left;
    case SDLK_RIGHT: return Key::right;
    case SDLK_PAGEUP: return Key::page_up;
    case SDLK_PAGEDOWN: return Key::page_down;
    case SDLK_HOME: return Key::home;
    case SDLK_l: return Key::l;
    case SDLK_i: return Key::i;
    case SDLK_o: return Key::o;
    case SDLK_TAB: return Key::tab;
    case SDLK_F1: return Key::f1;
    case SDLK_s: return Key::s;
    case SDLK_F12: return Key::f12;
    case SDLK_m: return Key::m;
    case SDLK_p: return Key::p;
    default: return Key::other;
    }
}

}  // namespace

bool platform_drain_messages() {
    bool quit = quit_signal != 0 || x_window_destroyed();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (platform_events.native != nullptr && platform_events.native(&event)) continue;
        if (event.type == SDL_KEYDOWN && platform_events.key != nullptr)
            platform_events.key({key_of(event.key.keysym.sym), (event.key.keysym.mod & KMOD_SHIFT) != 0,
                                 (event.key.keysym.mod & KMOD_CTRL) != 0});
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) quit = true;
            break;
        case SDL_TEXTINPUT:
            if (event.text.text[0] == '\x1b') quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                set_viewport(event.window.data1, event.window.data2);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                set_viewport(0, 0);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: {
                int width = 0, height = 0;
                SDL_GetWindowSize(sdl_window(&demo_window), &width, &height);
                set_viewport(width, height);
                break;
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return quit;
}

void platform_present() { SDL_GL_SwapWindow(sdl_window(&demo_window)); }

double platform_display_interval_ms() {
    SDL_DisplayMode mode;
    const int display = demo_window.window != nullptr ? SDL_GetWindowDisplayIndex(sdl_window(&demo_window)) : 0;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 1000. / 60.;
    return 1000. / mode.refresh_rate;
}

void platform_set_title(const char* title) { SDL_SetWindowTitle(sdl_window(&demo_window), title); }

void platform_drawable_size(int* width, int* height) {
    SDL_GL_GetDrawableSize(sdl_window(&demo_window), width, height);
}

void* platform_gl_lookup(const char* name) { return SDL_GL_GetProcAddress(name); }
