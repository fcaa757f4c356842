// Renders the soundtrack at build time: vantorel_composer OUT.pcm
#include <cstdio>
#include <vector>

#include "assets/composer/render.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_composer OUT.pcm\n");
        return 2;
    }
    const std::vector<int16_t> pcm = render_soundtrack();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // The file is little-endian; so is every machine this builds on.
    const bool ok = std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), out) == pcm.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "vantorel_composer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
