// What the two atlases hold: each text element with the rows and columns its glyphs and
// its halo or glow must keep to, since the writer cuts fixed row bands out of the pictures.
#pragma once

#include <vector>

#include "assets/atlas/atlas_size.h"

// The three looks.
enum class Style {
    script_halo,     // cursive script, white, soft black halo below
    small_caps_halo, // small capitals, white, soft black halo below
    bold_glow,       // bold capitals, white, black outline, green glow down and right
};

struct Span {
    int first, last;  // inclusive
};

struct TextLine {
    const char* text;
    bool short_centred;  // keeps its natural width, centred under the full lines
};

struct Region {
    const char* name;
    int atlas;          // 0 = A, 1 = B
    Span glyph_rows;    // rows and columns holding white glyph pixels
    Span glyph_columns;
    Span rows;          // glyphs with their halo or glow
    Style style;
    double line_pitch;  // baseline to baseline in ems, for passages of several lines
    std::vector<TextLine> lines;
};

extern const std::vector<Region> atlas_regions;

// Rows of each atlas that must stay fully transparent (besides the edges of every row).
extern const std::vector<Span> clear_rows[2];
