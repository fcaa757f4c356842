// Draws the two text atlases at build time: vantorel_atlas OUT_A.rgba OUT_B.rgba
// For now both are fully transparent pictures in the final format.
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantorel_atlas OUT_A.rgba OUT_B.rgba\n");
        return 2;
    }
    const std::vector<unsigned char> transparent(1024 * 1024 * 4, 0);
    for (int i = 1; i <= 2; ++i) {
        std::FILE* out = std::fopen(argv[i], "wb");
        if (out == nullptr) {
            std::perror(argv[i]);
            return 1;
        }
        const bool ok = std::fwrite(transparent.data(), 1, transparent.size(), out) == transparent.size();
        if (std::fclose(out) != 0 || !ok) return 1;
    }
    return 0;
}
