#include "tools/live/compile_log.h"

#include <regex>

namespace {

// The source position at the start of one message line: the prefix before it, the source
// string number, the line, and what stands after the line number.
struct Form {
    std::regex pattern;  // groups: prefix, string, line, rest
    const char* separator;
};

const Form forms[] = {
    {std::regex(R"(^(\s*)(\d+):(\d+)(\(\d+\).*)$)"), ":"},                 // Mesa: 0:12(5): error: ...
    {std::regex(R"(^(\s*)(\d+)\((\d+)(\).*)$)"), "("},                     // NVIDIA: 0(12) : error ...
    {std::regex(R"(^((?:ERROR|WARNING): )(\d+):(\d+)(:.*)$)"), ":"},      // 0:12: after ERROR:
};

std::string mapped_line(const std::string& line, const GlslAssembly& assembly) {
    for (const Form& form : forms) {
        std::smatch m;
        if (!std::regex_match(line, m, form.pattern)) continue;
        const long number = std::stol(m[3].str());
        if (number < 1 || number > static_cast<long>(assembly.lines.size())) return line;
        const GlslSourceLine& source = assembly.lines[static_cast<size_t>(number - 1)];
        return m[1].str() + assembly.files[static_cast<size_t>(source.file)] + form.separator +
               std::to_string(source.line) + m[4].str();
    }
    return line;
}

}  // namespace

std::string map_compile_log(const std::string& log, const GlslAssembly& assembly) {
    std::string out;
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find('\n', from);
        const bool last = end == std::string::npos;
        if (last) end = log.size();
        out += mapped_line(log.substr(from, end - from), assembly);
        if (!last) out += '\n';
        from = end + 1;
    }
    return out;
}
