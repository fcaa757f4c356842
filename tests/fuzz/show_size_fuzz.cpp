// libFuzzer target: the show's command line (the text after the program's name) to its
// options and the configured size. The text ends at its first NUL, as a command line does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string rest = text.c_str();
    const ShowOptions options = options_from_command_line(&rest);
    const ConfiguredSize parsed = size_from_command_line(rest.c_str());
    // Without a lower-case x the size is the default one.
    if (std::strchr(rest.c_str(), 'x') == nullptr && (parsed.width != 1920 || parsed.height != 1080))
        __builtin_trap();
    // Without "--" nothing is taken out, and the size is read from the text as it was.
    if (std::strstr(text.c_str(), "--") == nullptr && (rest != text.c_str() || options.exact)) __builtin_trap();
    return 0;
}
