// Expands `#include "file"` lines of a GLSL source into one complete text, so that each
// program receives a single self-contained source while shared pieces are written once.
// Usage: glsl_assemble OUT.glsl IN.glsl [DEPFILE]
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Assembly {
    std::string text;
    std::vector<std::string> files;
    std::set<std::string> open;  // files being expanded, to refuse include cycles
};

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

bool expand(const std::string& path, Assembly& out) {
    if (out.open.count(path)) {
        std::fprintf(stderr, "glsl_assemble: include cycle at %s\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glsl_assemble: cannot read %s\n", path.c_str());
        return false;
    }
    out.open.insert(path);
    out.files.push_back(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string name = include_name(line);
        if (name.empty()) {
            out.text += line;
            out.text += '\n';
        } else if (!expand(folder_of(path) + "/" + name, out)) {
            return false;
        }
    }
    out.open.erase(path);
    return true;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: glsl_assemble OUT.glsl IN.glsl [DEPFILE]\n");
        return 2;
    }
    Assembly assembly;
    if (!expand(argv[2], assembly)) return 1;
    if (assembly.text.rfind("#version ", 0) != 0) {
        std::fprintf(stderr, "glsl_assemble: %s does not start with its version line\n", argv[2]);
        return 1;
    }
    if (!write_file(argv[1], assembly.text)) {
        std::fprintf(stderr, "glsl_assemble: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        std::ostringstream dep;
        dep << argv[1] << ":";
        for (const auto& f : assembly.files) dep << " \\\n  " << f;
        dep << "\n";
        if (!write_file(argv[3], dep.str())) return 1;
    }
    return 0;
}
