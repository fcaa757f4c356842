/*
 * Fits a passage of text to a fixed box and paints it in layers. Lines are first shaped in font
 * units; the ink height of the whole passage then sets one scale, and only with that scale known
 * can the gaps of each full line be solved for the box width. The placed outlines are filled into
 * coverage planes, the result is measured against the box, and shadow, outline and white glyphs
 * are laid over the picture in that order. Colours stay premultiplied until the final conversion
 * to bytes.
 */
#include "assets/atlas/draw_region.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/atlas/outline_raster.h"
#include "assets/atlas/plane.h"

namespace {

[[noreturn]] void die(const Region& region, const std::string& message) {
    std::fprintf(stderr, "vantorel_atlas: region %s: %s\n", region.name, message.c_str());
    std::exit(1);
}

// The extreme ink edges sit this far inside the first and last glyph texel, so that both
// hold coverage without spilling into the next texel.
constexpr double edge_inset = 0.3;

// Halo: alpha exp(-(d / sigma)^2) at distance d from the glyph core moved down by drop.
struct HaloLook {
    // At d = sigma the alpha has dropped to exp(-1), about 0.37. It rounds to a zero byte past
    // about 2.5 sigma, which is some 18.7 texels for the script and 12.5 for the small capitals,
    // so sigma decides how many rows a region needs around its glyphs.
    float sigma;
    int drop;
};
constexpr HaloLook script_halo{7.5f, 3};
constexpr HaloLook small_caps_halo{5.f, 2};

// Bold capitals: outline radius as a share of the glyph height, and the green glow.
constexpr double outline_share = 0.045;
constexpr float glow_rgb[3] = {50 / 255.f, 219 / 255.f, 17 / 255.f};
constexpr int glow_offset = 10;
constexpr float glow_sigma = 8.f;
constexpr float glow_cap = 0.6f;

struct Ink {
    double left, right;
};

// Spacing steps before each glyph: word spaces for script, letter gaps for capitals.
std::vector<int> spacing_steps(const std::vector<PlacedGlyph>& line, bool words_only) {
    std::vector<int> steps(line.size());
    int n = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // The count is stored before it grows, so a gap opens after the glyph that causes it. For
        // the glyphs of "a b" the steps are 0, 0, 1 with words_only and 0, 1, 2 without.
        steps[i] = n;
        if (!words_only || line[i].space) ++n;
    }
    return steps;
}

// Measures from the first inked edge to the last, leaving blank glyphs out so that a space at
// either end adds no width. A line without ink returns left 1e30 and right -1e30.
Ink ink_across(const std::vector<PlacedGlyph>& line, const std::vector<int>& steps, double spacing) {
    Ink ink{1e30, -1e30};
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].blank) continue;
        const double x = line[i].x + steps[i] * spacing;
        ink.left = std::min(ink.left, x + line[i].ink.xMin);
        ink.right = std::max(ink.right, x + line[i].ink.xMax);
    }
    return ink;
}

// The spacing (font units) at which the line's ink is exactly width wide.
double spacing_for_width(const Region& region, const std::string& text, const std::vector<PlacedGlyph>& line,
                         const std::vector<int>& steps, double width, double em) {
    auto width_at = [&](double s) {
        const Ink ink = ink_across(line, steps, s);
        return ink.right - ink.left;
    };
    // Bounds of the search: gaps may shrink by a quarter of an em or grow by one and a half. The
    // bisection below needs the wanted width to lie between the widths at these two ends.
    double lo = -0.25 * em, hi = 1.5 * em;
    // The last glyph's step is the number of gaps in front of it. It is 0 for a single script word
    // or a single capital, whose width no spacing can change.
    if (steps.back() == 0) die(region, "a line to justify has no gap to widen");
    if (width_at(lo) > width || width_at(hi) < width)
        die(region, "cannot fit \"" + text + "\": at plain spacing it fills " +
                        std::to_string(static_cast<int>(100 * width_at(0) / width)) + "% of its box");
    // A hundred halvings of a range 1.75 em wide go far beyond what a double can resolve, so no
    // tolerance test is needed.
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (width_at(mid) < width ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Premultiplied "over" of one flat-coloured layer onto the picture.
void paint(Picture& picture, const Plane& alpha, const float rgb[3]) {
    for (size_t i = 0; i < alpha.value.size(); ++i) {
        const float a = std::clamp(alpha.value[i], 0.f, 1.f);
        // Texels the layer does not touch are left exactly as they are.
        if (a == 0.f) continue;
        float* p = &picture.rgba[i * 4];
        // The colour is multiplied by its alpha here, as the picture is premultiplied. White at a
        // = 0.5 over opaque black gives 0.5 * 1 + 0 * 0.5 = 0.5 with alpha 1.
        for (int c = 0; c < 3; ++c) p[c] = rgb[c] * a + p[c] * (1.f - a);
        p[3] = a + p[3] * (1.f - a);
    }
}

Plane halo(const Plane& glyphs, const HaloLook& look) {
    // Texels at least half covered form the core, where the distance is 0 and the halo alpha
    // therefore 1.
    Plane distance = distance_to(shifted(glyphs, 0, look.drop), 0.5f);
    for (float& d : distance.value) d = std::exp(-(d / look.sigma) * (d / look.sigma));
    return distance;
}

}  // namespace

std::vector<LineFit> draw_region(FT_Library library, const Fonts& fonts, const Region& region,
                                 Picture& picture) {
    const bool script = region.style == Style::script_halo;
    const FontFace& face = script ? fonts.script
                           : region.style == Style::small_caps_halo ? fonts.small_caps
                                                                    : fonts.bold;
    std::vector<std::string> features;
    // Small capitals come from the font's own "smcp" feature, which replaces lower-case letters;
    // the text itself keeps its case.
    if (region.style == Style::small_caps_halo) features.push_back("smcp");
    const double em = face.units_per_em;

    std::vector<std::vector<PlacedGlyph>> lines;
    for (const TextLine& l : region.lines) {
        std::string text = l.text;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF. It works byte by byte, so it suits ASCII letters only.
        if (region.style == Style::bold_glow)
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        lines.push_back(shape_line(face, text, features));
    }

    // Vertical fit: one size and pitch for the whole passage, its ink top and bottom on the
    // first and last glyph rows. Font units, y down from the first baseline.
    const double pitch = region.line_pitch * em;
    double top = 1e30, bottom = -1e30;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const PlacedGlyph& g : lines[i]) {
            // A blank glyph has an all-zero ink box, which would wrongly pull the baseline into
            // the extent.
            if (g.blank) continue;
            top = std::min(top, i * pitch - (g.y + g.ink.yMax));
            bottom = std::max(bottom, i * pitch - (g.y + g.ink.yMin));
        }
    // Rows are inclusive, hence the + 1: glyph rows 31 to 110 make 80 texels, and 79.4 remain
    // after both insets.
    const double row_span = region.glyph_rows.last - region.glyph_rows.first + 1 - 2 * edge_inset;
    const double scale = row_span / (bottom - top);  // texels per font unit
    // Places the topmost ink at first + edge_inset, 31.3 for a box that starts at row 31. top is
    // normally negative, so the baseline lands below that.
    const double baseline0 = region.glyph_rows.first + edge_inset - scale * top;

    // Horizontal fit: full lines stretched to the glyph columns, short lines centred.
    const double column_span =
        region.glyph_columns.last - region.glyph_columns.first + 1 - 2 * edge_inset;
    std::vector<std::vector<int>> steps;
    std::vector<double> spacing(lines.size(), 0.0);
    double spacing_sum = 0;
    int justified = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        steps.push_back(spacing_steps(lines[i], script));
        if (region.lines[i].short_centred) continue;
        // The box width is divided by scale because shaping, ink and spacing are all in font
        // units.
        spacing[i] = spacing_for_width(region, region.lines[i].text, lines[i], steps[i], column_span / scale, em);
        spacing_sum += spacing[i];
        ++justified;
    }

    Plane glyphs(ATLAS_SIZE, ATLAS_SIZE);
    Plane outlined(ATLAS_SIZE, ATLAS_SIZE);
    // The radius follows the box height: 84 glyph rows give 0.045 * 84 = 3.78 texels.
    const double outline_radius =
        outline_share * (region.glyph_rows.last - region.glyph_rows.first + 1);
    std::vector<LineFit> fits;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Script lines keep their own word spacing when short; capitals share the tracking.
        if (region.lines[i].short_centred && !script && justified > 0)
            spacing[i] = spacing_sum / justified;
        // Spacing must be final before this, since the ink extent decides where the line starts.
        const Ink ink = ink_across(lines[i], steps[i], spacing[i]);
        const double x0 =
            region.lines[i].short_centred
                ? 0.5 * (region.glyph_columns.first + region.glyph_columns.last + 1) -
                      scale * 0.5 * (ink.left + ink.right)
                : region.glyph_columns.first + edge_inset - scale * ink.left;
        // The line pitch uses the same scale as the glyphs, which keeps the last line's ink on the
        // bottom row of the box.
        const double baseline = baseline0 + scale * i * pitch;
        Shape shape;
        for (size_t g = 0; g < lines[i].size(); ++g) {
            const PlacedGlyph& glyph = lines[i][g];
            if (glyph.blank) continue;
            // The outline pointer belongs to the face and is overwritten by the next glyph load,
            // so its points are copied into the shape at once. glyph.y is subtracted because font
            // y runs up and texel rows run down.
            add_outline(shape, *glyph_outline(face, glyph.glyph), scale,
                        x0 + scale * (glyph.x + steps[i][g] * spacing[i]), baseline - scale * glyph.y);
        }
        fill_shape(library, shape, glyphs);
        if (region.style == Style::bold_glow) {
            // The stroke band only surrounds the contours, so the letter bodies are filled in as
            // well to leave no hole inside thick strokes.
            fill_shape(library, shape, outlined);
            fill_shape(library, stroke_band(library, shape, outline_radius), outlined);
        }
        fits.push_back({scale * em, scale * spacing[i]});
    }

    // The white glyph texels must cover exactly the box.
    Span rows{ATLAS_SIZE, -1}, columns{ATLAS_SIZE, -1};
    for (int y = 0; y < ATLAS_SIZE; ++y)
        for (int x = 0; x < ATLAS_SIZE; ++x)
            if (glyphs.at(x, y) > 0.f) {
                rows = {std::min(rows.first, y), std::max(rows.last, y)};
                columns = {std::min(columns.first, x), std::max(columns.last, x)};
            }
    // One texel of slack is allowed on each side. If nothing was drawn the spans are still 1024 to
    // -1, which fails here too.
    auto near = [](Span a, Span b) {
        return std::abs(a.first - b.first) <= 1 && std::abs(a.last - b.last) <= 1;
    };
    if (!near(rows, region.glyph_rows) || !near(columns, region.glyph_columns))
        die(region, "glyphs at rows " + std::to_string(rows.first) + "-" + std::to_string(rows.last) +
                        ", columns " + std::to_string(columns.first) + "-" +
                        std::to_string(columns.last) + ", outside their box");

    const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
    if (region.style == Style::bold_glow) {
        // The blur runs before the cap, so broad areas flatten out at 0.6 while the soft rim keeps
        // its falloff.
        Plane glow = blurred(shifted(outlined, glow_offset, glow_offset), glow_sigma);
        for (float& g : glow.value) g = std::min(glow_cap, g);
        paint(picture, glow, glow_rgb);
        paint(picture, outlined, black);
    } else {
        paint(picture, halo(glyphs, script ? script_halo : small_caps_halo), black);
    }
    // White goes last, so that the glyphs cover the dark layers and only their surroundings show
    // shadow or outline.
    paint(picture, glyphs, white);
    return fits;
}

std::vector<unsigned char> to_rgba8(const Picture& picture) {
    std::vector<unsigned char> out(picture.rgba.size(), 0);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        // Dividing by alpha undoes the premultiplication: a stored red of 0.25 at alpha 0.5
        // becomes 0.5, written as 128.
        const float a = picture.rgba[i + 3];
        const long a8 = std::lround(std::clamp(a, 0.f, 1.f) * 255.f);
        // Skipping these texels leaves their four bytes at 0 and keeps a zero alpha out of the
        // division below.
        if (a8 == 0) continue;
        for (int c = 0; c < 3; ++c)
            out[i + c] = static_cast<unsigned char>(
                std::lround(std::clamp(picture.rgba[i + c] / a, 0.f, 1.f) * 255.f));
        out[i + 3] = static_cast<unsigned char>(a8);
    }
    return out;
}
