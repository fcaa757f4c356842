// Linked into every test binary: the process and every program it starts run headless (no
// X server, a sound device that needs no hardware) on Mesa's llvmpipe, set before any test
// starts.
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DISPLAY", "", 1);
    // NAME=VALUE entries separated by spaces (tests/CMakeLists.txt): llvmpipe, whatever
    // driver the machine has. A run meant for another driver names it in
    // VANTOREL_TEST_RENDERER and sets that driver's environment itself.
    if (std::getenv("VANTOREL_TEST_RENDERER") != nullptr) return true;
    std::istringstream entries(VANTOREL_LLVMPIPE_ENVIRONMENT);
    for (std::string entry; entries >> entry;) {
        const auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    return true;
}();

}  // namespace
