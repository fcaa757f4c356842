// Build step: one program's complete GLSL source from its top file, and a depfile naming
// every file it was put together from. With --es, the GLSL ES 3.00 form for WebGL2, with
// the PRELUDE file's text after its version line.
// Usage: glsl_assemble [--es PRELUDE.glsl] OUT.glsl IN.glsl [DEPFILE]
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
    const char* prelude_path = nullptr;
    if (argc >= 3 && std::string(argv[1]) == "--es") {
        prelude_path = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: glsl_assemble [--es PRELUDE.glsl] OUT.glsl IN.glsl [DEPFILE]\n");
        return 2;
    }
    GlslAssembly assembly;
    if (!glsl_assemble(argv[2], &assembly)) {
        std::fprintf(stderr, "glsl_assemble: %s\n", assembly.error.c_str());
        return 1;
    }
    if (prelude_path != nullptr) {
        std::ifstream in(prelude_path, std::ios::binary);
        std::ostringstream prelude;
        prelude << in.rdbuf();
        std::string es_text, error;
        if (!in || !glsl_es_form(assembly.text, prelude.str(), &es_text, &error)) {
            std::fprintf(stderr, "glsl_assemble: %s: %s\n", argv[2],
                         in ? error.c_str() : "cannot read the prelude");
            return 1;
        }
        assembly.text = es_text;
        assembly.files.push_back(prelude_path);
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
