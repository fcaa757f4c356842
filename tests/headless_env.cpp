// Linked into every test binary: the process and every program it starts run headless (no
// X server, a sound device that needs no hardware), set before any test starts.
#include <cstdlib>

namespace {

const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DISPLAY", "", 1);
    return true;
}();

}  // namespace
