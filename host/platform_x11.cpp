#include "host/platform_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

void kill_message_box_children() {
    char path[64] = "/proc/self/task/";
    size_t at = std::strlen(path);
    char digits[24];
    int count = 0;
    for (long pid = static_cast<long>(getpid()); pid > 0 || count == 0; pid /= 10)
        digits[count++] = static_cast<char>('0' + pid % 10);
    while (count > 0) path[at++] = digits[--count];
    std::memcpy(path + at, "/children", sizeof "/children");

    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char list[512];
    const ssize_t length = read(fd, list, sizeof list);
    close(fd);
    long child = 0;
    for (ssize_t i = 0; i < length; ++i) {
        if (list[i] >= '0' && list[i] <= '9') {
            child = child * 10 + (list[i] - '0');
        } else {
            if (child > 0) kill(static_cast<pid_t>(child), SIGKILL);
            child = 0;
        }
    }
    if (child > 0) kill(static_cast<pid_t>(child), SIGKILL);
}

namespace {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn previous_x_error_handler = nullptr;
unsigned long x_window_id = 0;
bool x_window_gone = false;
Display* x_display = nullptr;
int (*x_sync)(Display*, Bool) = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    // GLX reports a vanished drawable with an error of its own extension (128 and up).
    if (x_window_id != 0 && error->resourceid == x_window_id &&
        (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code >= 128)) {
        x_window_gone = true;
        return 0;
    }
    return previous_x_error_handler != nullptr ? previous_x_error_handler(display, error) : 0;
}

constexpr int X_CONNECTION_TRIES = 4;

bool display_named() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace

// SDL loads Xlib at run time; the handler goes in only when it is loaded already. The
// reference taken here keeps it loaded for the handler's sake until the process ends.
void watch_x_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
    const auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    x_sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
    if (set_handler == nullptr || x_sync == nullptr) return;
    x_display = info.info.x11.display;
    x_window_id = info.info.x11.window;
    x_window_gone = false;
    previous_x_error_handler = set_handler(on_x_error);
}

bool x_window_destroyed() { return x_window_gone; }

void x_window_unwatch() {
    if (x_display != nullptr) x_sync(x_display, False);
    x_display = nullptr;
    x_window_id = 0;
}

bool with_x_retries(const std::function<bool()>& attempt) {
    for (int tries = 1;; ++tries) {
        if (attempt()) return true;
        if (tries == X_CONNECTION_TRIES || !display_named() || quit_signal != 0) return false;
        SDL_Delay(100);
    }
}

bool x11_started_on_retry() {
    // Without a display named, X11 would reach for a default one the user never chose.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!display_named() || (asked != nullptr && *asked != '\0')) return false;
    const bool started = with_x_retries([] {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return ok;
    });
    // Otherwise started again as at first, so that the message names the driver SDL fell
    // back to.
    if (!started) SDL_InitSubSystem(SDL_INIT_VIDEO);
    return started;
}
