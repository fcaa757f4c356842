#include "direction/configured_size.h"

#include <algorithm>
#include <string>

ConfiguredSize configured_size;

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

namespace {

// One side under the tools' rule: digits only, 1 to SIZE_SIDE_MAX.
SizeReading tool_side(std::string_view text, int32_t* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return SizeReading::not_wxh;
    // Leading zeros aside, more than five digits is beyond any side the tools take.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (digits.size() > 5) return SizeReading::out_of_range;
    const int32_t v = digits.empty() ? 0 : std::stoi(std::string(digits));
    if (v < 1 || v > SIZE_SIDE_MAX) return SizeReading::out_of_range;
    *value = v;
    return SizeReading::ok;
}

}  // namespace

SizeReading size_from_text(std::string_view text, SizeRule rule, ConfiguredSize* size) {
    const size_t x = text.find('x');
    if (rule == SizeRule::show) {
        // The show's command line ends at its first NUL, as a C string does.
        text = text.substr(0, text.find('\0'));
        if (x == std::string_view::npos || x >= text.size()) {
            *size = ConfiguredSize{};
            return SizeReading::ok;
        }
        size->width = decimal_to_int32(std::string(text.substr(0, x)).c_str());
        size->height = decimal_to_int32(std::string(text.substr(x + 1)).c_str());
        return SizeReading::ok;
    }
    if (x == std::string_view::npos) return SizeReading::not_wxh;
    ConfiguredSize read;
    // The width is judged first: its fault is the one reported.
    const SizeReading width = tool_side(text.substr(0, x), &read.width);
    if (width != SizeReading::ok) return width;
    const SizeReading height = tool_side(text.substr(x + 1), &read.height);
    if (height != SizeReading::ok) return height;
    *size = read;
    return SizeReading::ok;
}
