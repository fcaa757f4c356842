#include "host/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

int32_t decimal_to_int32(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate in 64 bits and stop growing once past the limit, so nothing overflows.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= limit) value = value * 10 + (*p - '0');
    }
    if (value > limit) value = limit;
    return static_cast<int32_t>(negative ? -value : value);
}

ConfiguredSize size_from_command_line(const char* command_line) {
    ConfiguredSize size;
    const char* x = std::strchr(command_line, 'x');
    if (x == nullptr) return size;
    const std::string width_text(command_line, x);
    size.width = decimal_to_int32(width_text.c_str());
    size.height = decimal_to_int32(x + 1);
    return size;
}

ConfiguredSize smaller_size_to_try(ConfiguredSize in_use) {
    if (in_use.width <= 0 || in_use.height <= 0) return {0, 0};
    const int64_t pixels = int64_t{in_use.width} * in_use.height;
    if (pixels <= SMALL_FRAME_PIXELS) return {0, 0};
    // The square root comes close; whole-number steps settle the rounding.
    int64_t divisor = std::max<int64_t>(2, static_cast<int64_t>(std::sqrt(static_cast<double>(pixels) / SMALL_FRAME_PIXELS)));
    while (divisor > 2 && (in_use.width / (divisor - 1)) * (in_use.height / (divisor - 1)) <= SMALL_FRAME_PIXELS)
        --divisor;
    while ((in_use.width / divisor) * (in_use.height / divisor) > SMALL_FRAME_PIXELS) ++divisor;
    const auto side = [divisor](int32_t length) { return static_cast<int32_t>(std::max<int64_t>(1, length / divisor)); };
    return {side(in_use.width), side(in_use.height)};
}
