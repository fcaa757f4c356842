// Linked into every test binary: the process and every program it starts run headless (no
// X server, a sound device that needs no hardware), set before any test starts.
#include <cstdlib>

namespace {

const bool headless = [] {
    // A GL driver that offers no EGL device (zink) is reached through an X server, which
    // the run then names here.
    if (const char* x_display = std::getenv("VANTOREL_TEST_X_DISPLAY")) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", x_display, 1);
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("DISPLAY", "", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

}  // namespace
