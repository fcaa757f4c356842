#include "shaders/glsl_assembly.h"

#include <fstream>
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

// open holds the files being expanded, to refuse include cycles.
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
    out->files.push_back(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string name = include_name(line);
        if (name.empty()) {
            out->text += line;
            out->text += '\n';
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
