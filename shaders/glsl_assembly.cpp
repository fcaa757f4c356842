#include "shaders/glsl_assembly.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <set>

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Returns the quoted name of an include line, or an empty string for any other line.
std::string include_name(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, 8, "#include") != 0) return {};
    const size_t open = line.find('"', i + 8);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

// The first line of the assembled text (the top file's version line), or an empty string.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// open holds the files being expanded, to refuse include cycles. An included file that
// starts with the top file's own version line (a whole program included by a variant of
// it) gives the text everything after that line.
bool expand(const std::string& path, GlslAssembly* out, std::set<std::string>* open) {
    if (open->count(path)) {
        out->error = "include cycle at " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out->error = "cannot read " + path;
        return false;
    }
    open->insert(path);
    const int file = static_cast<int>(out->files.size());
    out->files.push_back(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string name = include_name(line);
        if (number == 1 && file > 0 && line.rfind("#version ", 0) == 0 && line == first_line(out->text)) continue;
        if (name.empty()) {
            out->text += line;
            out->text += '\n';
            out->lines.push_back({file, number});
        } else if (!expand(folder_of(path) + "/" + name, out, open)) {
            return false;
        }
    }
    open->erase(path);
    return true;
}

}  // namespace

bool glsl_assemble(const std::string& path, GlslAssembly* out) {
    std::set<std::string> open;
    if (!expand(path, out, &open)) return false;
    if (out->text.rfind("#version ", 0) != 0) {
        out->error = path + " does not start with its version line";
        return false;
    }
    return true;
}

namespace {

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every call of the built-in texture() renamed; names that merely begin or end with
// "texture" stay.
std::string reads_through_legacy_clamp(const std::string& text) {
    static const std::string name = "texture";
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if (at > 0 && identifier_char(text[at - 1])) continue;
        if (after < text.size() && identifier_char(text[after])) continue;
        const size_t open = text.find_first_not_of(" \t", after);
        if (open == std::string::npos || text[open] != '(') continue;
        out.append(text, from, at - from);
        out += "legacyClampTexture";
        from = after;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The text with every match of qualified dropped to its declaration (its second group),
// and " NAME=N" (third group, first group) added to list for each.
std::string without_qualifiers(const std::string& text, const std::regex& qualified, std::string* list) {
    std::string out;
    std::smatch m;
    std::string::const_iterator from = text.cbegin();
    while (std::regex_search(from, text.cend(), m, qualified)) {
        out.append(from, m[0].first);
        out += m[2].str();
        *list += " " + m[3].str() + "=" + m[1].str();
        from = m[0].second;
    }
    out.append(from, text.cend());
    return out;
}

}  // namespace

bool glsl_es_form(const std::string& text, const std::string& prelude, std::string* es_text,
                  std::string* error) {
    const size_t line_end = text.find('\n');
    if (text.rfind("#version 4", 0) != 0 || line_end == std::string::npos) {
        *error = "the source does not start with a desktop version line";
        return false;
    }
    std::string body = text.substr(line_end + 1);

    static const std::regex binding(
        R"(layout\s*\(\s*binding\s*=\s*(\d+)\s*\)\s*(uniform\s+(?:(?:lowp|mediump|highp)\s+)?[iu]?sampler2D\s+(\w+)))");
    static const std::regex location(
        R"(layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*(uniform\s+\w+\s+(\w+)))");
    std::string units = "// sampler units:";
    std::string locations = "// uniform locations:";
    const std::string unbound_samplers = without_qualifiers(body, binding, &units);
    const std::string unbound = without_qualifiers(unbound_samplers, location, &locations);

    // GLSL ES 3.00 has no line continuation: continued lines are joined, as the desktop
    // preprocessor joins them before it reads the line.
    std::string joined;
    for (size_t at = 0; at < unbound.size(); ++at) {
        if (unbound[at] == '\\' && at + 1 < unbound.size() && unbound[at + 1] == '\n') {
            ++at;
            continue;
        }
        joined += unbound[at];
    }

    *es_text = "#version 300 es\n" + locations + "\n" + units + "\n" + prelude +
               reads_through_legacy_clamp(joined);
    return true;
}
