// One font file opened twice over: HarfBuzz shapes the text, FreeType hands out the
// glyph outlines. Everything stays in font units; the caller scales.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <string>
#include <vector>

struct FontFace {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int units_per_em = 0;
};

// Opens face 0 of the file; ends the program with a message when it cannot.
FontFace open_face(FT_Library library, const std::string& path);

void close_face(FontFace& face);

// A glyph placed on a line: its pen position and ink box in font units (y up), and whether
// it stands for a space (justification widens those).
struct PlacedGlyph {
    unsigned glyph = 0;
    double x = 0, y = 0;
    FT_BBox ink{};  // relative to (x, y); empty for a blank glyph
    bool blank = false;
    bool space = false;
};

// Shapes one line of UTF-8 text left to right with the given OpenType features
// (for example "smcp"), kerning and ligatures as the font has them.
std::vector<PlacedGlyph> shape_line(const FontFace& face, const std::string& text,
                                    const std::vector<std::string>& features);

// The glyph's outline in font units, loaded unhinted.
FT_Outline* glyph_outline(const FontFace& face, unsigned glyph);
