/*
 * Serves the live view on Windows, passing the panel's calls to Dear ImGui's Win32 backend and
 * asking the system for the console, the program's folder and the last error.
 */
#include "tools/live/live_platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <cstdio>
#include <filesystem>

// The backend's message handler, which its header leaves for the caller to declare.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

bool panel_platform_init(const DemoWindow& window) { return ImGui_ImplWin32_Init(window.window); }

bool panel_platform_event(const void* native) {
    const MSG& message = *static_cast<const MSG*>(native);
    ImGui_ImplWin32_WndProcHandler(message.hwnd, message.message, message.wParam, message.lParam);
    // WM_MOUSELEAVE lies outside the range from WM_MOUSEFIRST to WM_MOUSELAST, so it needs its own
    // test.
    return (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) || message.message == WM_MOUSELEAVE;
}

void panel_platform_new_frame() { ImGui_ImplWin32_NewFrame(); }

void panel_platform_shutdown() { ImGui_ImplWin32_Shutdown(); }

void console_attach() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) return;  // redirected, or handed down
    // Fails when the parent has no console; the streams are then left as they were.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Attaching alone does not redirect the C streams, so both are reopened on the console.
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

std::string executable_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer's size means the path was cut short, so it counts as unknown.
    if (length == 0 || length == sizeof path) return {};
    return std::filesystem::path(std::string(path, length)).parent_path().string();
}

std::string window_error() {
    // Read first, since later system calls can replace the code.
    const DWORD code = GetLastError();
    char text[256] = {};
    // Inserts are ignored because no arguments are passed for them. If no message is found, text
    // stays empty and only the number is reported.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return "Win32 error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
}
