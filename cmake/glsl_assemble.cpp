// Build step: one program's complete GLSL source from its top file, and a depfile naming
// every file it was put together from.
// Usage: glsl_assemble OUT.glsl IN.glsl [DEPFILE]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "shaders/glsl_assembly.h"

namespace {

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
    GlslAssembly assembly;
    if (!glsl_assemble(argv[2], &assembly)) {
        std::fprintf(stderr, "glsl_assemble: %s\n", assembly.error.c_str());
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
