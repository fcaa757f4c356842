// Draws the two text atlases at build time: vantorel_atlas OUT_A.rgba OUT_B.rgba
// Each file is 1024 x 1024 straight-alpha RGBA, top row first. The fonts are found when
// the build is configured; set VANTOREL_ATLAS_REPORT=1 to print how each line was fitted.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/atlas/draw_region.h"
#include "assets/atlas/font_face.h"
#include "assets/atlas/regions.h"

namespace {

// The atlas must be clear where nothing is drawn: the listed rows and both edge columns.
bool check_clear(const std::vector<unsigned char>& rgba, int atlas) {
    // Byte 3 of each four-byte texel is its alpha; texel (0, 1), for example, has it at byte 1024
    // * 4 + 3 = 4099.
    auto clear = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * ATLAS_SIZE + x) * 4 + 3] == 0; };
    // The test reads the rounded bytes, so a halo tail whose alpha is below half of 1/255 still
    // counts as clear. Both ends of a span are included.
    for (const Span& rows : clear_rows[atlas])
        for (int y = rows.first; y <= rows.last; ++y)
            for (int x = 0; x < ATLAS_SIZE; ++x)
                if (!clear(x, y)) {
                    std::fprintf(stderr, "vantorel_atlas: atlas %c row %d is not clear\n", 'A' + atlas, y);
                    return false;
                }
    for (int y = 0; y < ATLAS_SIZE; ++y)
        if (!clear(0, y) || !clear(ATLAS_SIZE - 1, y)) {
            std::fprintf(stderr, "vantorel_atlas: atlas %c edge column not clear at row %d\n", 'A' + atlas, y);
            return false;
        }
    return true;
}

bool write_file(const char* path, const std::vector<unsigned char>& bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its own result counts too, because buffered bytes may fail only when they are flushed here.
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "vantorel_atlas: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantorel_atlas OUT_A.rgba OUT_B.rgba\n");
        return 2;
    }
    // Only the presence of the variable matters: an empty value or 0 turns the report on as well.
    const bool report = std::getenv("VANTOREL_ATLAS_REPORT") != nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "vantorel_atlas: cannot start FreeType\n");
        return 1;
    }
    Fonts fonts{open_face(library, VANTOREL_FONT_SCRIPT), open_face(library, VANTOREL_FONT_SMALL_CAPS),
                      open_face(library, VANTOREL_FONT_BOLD)};

    for (int atlas = 0; atlas < 2; ++atlas) {
        // Each atlas starts from fully transparent texels, and its regions are then painted over
        // one another in list order.
        Picture picture;
        for (const Region& region : atlas_regions) {
            if (region.atlas != atlas) continue;
            const std::vector<LineFit> fits = draw_region(library, fonts, region, picture);
            if (!report) continue;
            for (size_t i = 0; i < fits.size(); ++i)
                std::printf("%s line %zu: %.2f texels an em, spacing %+.2f texels\n", region.name, i + 1,
                            fits[i].em_texels, fits[i].spacing_texels);
        }
        const std::vector<unsigned char> rgba = to_rgba8(picture);
        // The check comes before the write, so a picture that fails it never reaches the disk.
        // When B fails, A has already been written and stays.
        if (!check_clear(rgba, atlas) || !write_file(argv[1 + atlas], rgba)) return 1;
    }
    // Faces go before the library: FT_Done_FreeType destroys the faces still open, and closing
    // them after it would touch freed memory.
    for (FontFace* face : {&fonts.script, &fonts.small_caps, &fonts.bold}) close_face(*face);
    FT_Done_FreeType(library);
    return 0;
}
