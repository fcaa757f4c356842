// The show over SDL2 (Linux and anywhere SDL2 runs): window, GL context, messages, boxes.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "host/configured_size.h"
#include "host/gl.h"
#include "host/platform.h"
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

void set_viewport(int width, int height) {
    // The size as the low and high 16 bits of one 32-bit word, as window messages carry it.
    glViewport(0, 0, width & 0xFFFF, height & 0xFFFF);
}

}  // namespace

void* platform_instance() { return nullptr; }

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
    if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
    return answer == 1;
}

void platform_message(void* owner, const char* text, const char* caption, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const Uint32 flags = icon == MessageIcon::warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption, text, static_cast<SDL_Window*>(owner));
}

int window_init(DemoWindow* w) {
    // Stands where the window class is registered on Windows.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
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
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (w->full_screen) SDL_ShowCursor(SDL_ENABLE);
}

bool platform_drain_messages() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:  // also SIGINT and SIGTERM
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

void* platform_gl_lookup(const char* name) { return SDL_GL_GetProcAddress(name); }
