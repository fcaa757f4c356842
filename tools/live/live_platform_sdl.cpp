/*
 * Serves the live view on SDL, passing the panel's calls to Dear ImGui's SDL2 backend and asking
 * the system for the program's folder and the last error.
 */
#include "tools/live/live_platform.h"

#include <SDL.h>
#include <imgui_impl_sdl.h>

#include <filesystem>
#include <system_error>

bool panel_platform_init(const DemoWindow& window) {
    return ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.window), window.gl_context);
}

bool panel_platform_event(const void* native) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(native);
    // The backend gets each event passed in, keys included; the result below only tells mouse
    // events from the rest.
    ImGui_ImplSDL2_ProcessEvent(&event);
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEMOTION ||
           event.type == SDL_MOUSEWHEEL;
}

void panel_platform_new_frame() { ImGui_ImplSDL2_NewFrame(); }

void panel_platform_shutdown() { ImGui_ImplSDL2_Shutdown(); }

void console_attach() {}

std::string executable_folder() {
    std::error_code error;
    // With an error code the call does not throw; a failure gives the empty folder name.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string window_error() { return SDL_GetError(); }
