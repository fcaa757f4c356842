// Lays out one region's lines to fit its glyph box and draws them, in the region's style,
// over an atlas picture.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "assets/atlas/font_face.h"
#include "assets/atlas/regions.h"

// An atlas being drawn: premultiplied red, green, blue, alpha per texel, rows top down.
struct Picture {
    std::vector<float> rgba = std::vector<float>(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE * 4, 0.f);
};

struct Fonts {
    FontFace script, small_caps, bold;
};

// How the fit came out, for the report.
struct LineFit {
    double em_texels;       // the font size in texels
    double spacing_texels;  // added to each word space (script) or letter gap (capitals)
};

// Draws the region over the picture. Returns the fit of each line; ends the program with
// a message when the words cannot be fitted to the box or the glyphs miss it.
std::vector<LineFit> draw_region(FT_Library library, const Fonts& fonts, const Region& region,
                                 Picture& picture);

// The picture as 8-bit straight-alpha RGBA, fully transparent texels as (0, 0, 0, 0).
std::vector<unsigned char> to_rgba8(const Picture& picture);
