/*
 * Opens a font in two libraries and turns a string into placed glyphs. HarfBuzz picks glyph
 * numbers and positions, and FreeType loads each of those glyphs to measure its ink, so both must
 * have read the same face of the same file. Both sides work in font units, which lets their
 * numbers be added without conversion. A failure ends the program, so callers receive no error
 * codes.
 */
#include "assets/atlas/font_face.h"

#include FT_BBOX_H
#include FT_OUTLINE_H
#include <hb-ot.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "vantorel_atlas: %s\n", message.c_str());
    std::exit(1);
}

}  // namespace

FontFace open_face(FT_Library library, const std::string& path) {
    FontFace face;
    if (FT_New_Face(library, path.c_str(), 0, &face.ft) != 0) die("cannot open font " + path);
    if (!FT_IS_SCALABLE(face.ft)) die("not an outline font: " + path);
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) die("cannot read font " + path);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    // The HarfBuzz face holds its own reference to the blob, and the font holds one to the face,
    // so the local references can be dropped straight away.
    hb_blob_destroy(blob);
    face.hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    hb_ot_font_set_funcs(face.hb);
    face.units_per_em = static_cast<int>(hb_face_get_upem(hb_font_get_face(face.hb)));
    // Positions come back in font units.
    hb_font_set_scale(face.hb, face.units_per_em, face.units_per_em);
    return face;
}

void close_face(FontFace& face) {
    hb_font_destroy(face.hb);
    FT_Done_Face(face.ft);
    // Resetting the struct leaves null handles instead of dangling ones.
    face = FontFace{};
}

// Returns a pointer into the face's single glyph slot. The next call on the same face replaces
// what it points to, so use or copy the outline first.
FT_Outline* glyph_outline(const FontFace& face, unsigned glyph) {
    if (FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        die("cannot load glyph " + std::to_string(glyph));
    if (face.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) die("glyph without outline");
    return &face.ft->glyph->outline;
}

std::vector<PlacedGlyph> shape_line(const FontFace& face, const std::string& text,
                                    const std::vector<std::string>& features) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
    std::vector<hb_feature_t> wanted;
    for (const std::string& name : features) {
        hb_feature_t feature;
        if (!hb_feature_from_string(name.c_str(), -1, &feature)) die("bad feature " + name);
        wanted.push_back(feature);
    }
    hb_shape(face.hb, buffer, wanted.data(), static_cast<unsigned>(wanted.size()));

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<PlacedGlyph> line;
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        PlacedGlyph g;
        g.glyph = info[i].codepoint;
        g.x = pen + pos[i].x_offset;
        g.y = pos[i].y_offset;
        // For UTF-8 input the cluster is a byte offset into text, not a glyph index. The two drift
        // apart after a ligature or a multi-byte character.
        g.space = text[info[i].cluster] == ' ';
        const FT_Outline* outline = glyph_outline(face, g.glyph);
        g.blank = outline->n_points == 0;
        // The exact box is taken, as curve control points may lie outside the ink and would spoil
        // the fit.
        if (!g.blank) FT_Outline_Get_BBox(const_cast<FT_Outline*>(outline), &g.ink);
        // The pen advances only after the glyph is stored; x_offset shifts this glyph alone and
        // does not carry over.
        pen += pos[i].x_advance;
        line.push_back(g);
    }
    // info and pos point into the buffer, so it has to outlive the loop.
    hb_buffer_destroy(buffer);
    return line;
}
