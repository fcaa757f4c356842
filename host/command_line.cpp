/*
 * Turns the command-line text into options and a frame size, and works out a smaller size to
 * suggest. options_from_command_line edits the text in place, so it has to run before
 * size_from_command_line reads what is left.
 */
#include "host/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

ShowOptions options_from_command_line(std::string* command_line) {
    ShowOptions options;
    std::string& text = *command_line;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    size_t at = 0;
    while (at < text.size()) {
        if (blank(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !blank(text[end])) ++end;
        if (text.compare(at, 2, "--") != 0) {
            at = end;
            continue;
        }
        if (text.compare(at, end - at, "--exact") == 0) options.exact = true;
        // The position stays put: after the erase it is at the blank that followed the word, or at
        // the end.
        text.erase(at, end - at);
    }
    return options;
}

ConfiguredSize size_from_command_line(const char* command_line) {
    ConfiguredSize size;
    size_from_text(command_line, SizeRule::show, &size);
    return size;
}

ConfiguredSize smaller_size_to_try(ConfiguredSize in_use) {
    const int64_t w = in_use.width, h = in_use.height;
    if (w <= 0 || h <= 0 || w * h <= SMALL_FRAME_PIXELS) return {0, 0};
    const auto pixels_at = [w, h](int64_t divisor) { return (w / divisor) * (h / divisor); };
    // The square root comes close; whole-number steps settle the rounding.
    const double ratio = static_cast<double>(w * h) / SMALL_FRAME_PIXELS;
    // 1000x1000 gives a ratio of 4.34 and a first divisor of 2; 500x500 is still too many pixels,
    // so the step up to 3 gives 333x333.
    int64_t divisor = std::max<int64_t>(2, static_cast<int64_t>(std::sqrt(ratio)));
    while (divisor > 2 && pixels_at(divisor - 1) <= SMALL_FRAME_PIXELS) --divisor;
    while (pixels_at(divisor) > SMALL_FRAME_PIXELS) ++divisor;
    const auto side = [divisor](int64_t length) { return static_cast<int32_t>(std::max<int64_t>(1, length / divisor)); };
    return {side(w), side(h)};
}
