// The embedded text atlases against the layout the writer's row bands rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Checks the pixel data of two embedded 1024 x 1024 RGBA images, four bytes a texel, against a
// table of regions, each a band of rows with an expected glyph box and one of two looks. Most
// tests scan a region's band texel by texel, sort texels into glyph, grey, black or tinted, and
// compare the extents, centres or counts they gather with the table. The rest check rows, columns
// and gaps where little or nothing may be drawn. The tests share only constant data, so they can
// run in any order.
extern "C" const unsigned char text_atlas_a[];
extern "C" const unsigned char text_atlas_a_end[];
extern "C" const unsigned char text_atlas_b[];
extern "C" const unsigned char text_atlas_b_end[];

namespace {

constexpr int N = 1024;

struct Texel {
    int r, g, b, a;
};

// A view of the bytes, which it does not own. at() checks no bounds, so callers keep x and y
// within 0 to N - 1. Texel (2, 1) starts at byte (1 * 1024 + 2) * 4 = 4104.
struct Atlas {
    const unsigned char* bytes;
    Texel at(int x, int y) const {
        const unsigned char* p = bytes + (static_cast<size_t>(y) * N + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

const Atlas atlases[2] = {{text_atlas_a}, {text_atlas_b}};

// A texel that is mostly white glyph: half covered or more (premultiplied red).
bool glyph(Texel t) { return t.r * t.a >= 128 * 255; }
// Also true of black and fully clear texels, so it can't tell a halo from a letter by itself.
bool grey(Texel t) { return t.r == t.g && t.g == t.b; }

enum Look { halo, glow };

// All bounds are inclusive texel positions. The glyph box encloses the mostly white texels; top
// and bottom enclose the whole band, with the halo or glow around them.
struct Region {
    const char* name;
    int atlas;
    int glyph_top, glyph_bottom, glyph_left, glyph_right;
    int top, bottom;
    Look look;
};

// Kept in order of atlas, then from top to bottom, because the neighbour test compares each entry
// with the next one.
const Region regions[] = {
    {"A1", 0, 31, 110, 108, 933, 14, 137, halo},
    {"A2", 0, 152, 385, 87, 952, 139, 405, halo},
    {"A3", 0, 417, 496, 86, 946, 407, 528, halo},
    {"A4", 0, 548, 629, 114, 910, 530, 656, halo},
    {"A5", 0, 673, 752, 116, 944, 658, 779, halo},
    {"A6", 0, 794, 875, 65, 979, 781, 907, halo},
    {"B0", 1, 28, 55, 276, 752, 17, 69, halo},
    {"B1", 1, 221, 379, 176, 828, 206, 404, halo},
    {"B2", 1, 417, 575, 185, 815, 406, 603, halo},
    {"B3", 1, 635, 718, 148, 863, 605, 760, glow},
    {"B4", 1, 791, 846, 126, 906, 762, 891, glow},
    {"B5", 1, 925, 980, 235, 760, 893, 1023, glow},
};

// An upper limit on this value holds for the whole row, while a lower limit needs just one texel
// to reach it.
int max_alpha_in_row(const Atlas& atlas, int y) {
    int most = 0;
    for (int x = 0; x < N; ++x) most = std::max(most, atlas.at(x, y).a);
    return most;
}

}  // namespace

TEST(TextAtlas, EachIsFourMebibytes) {
    EXPECT_EQ(text_atlas_a_end - text_atlas_a, 4194304);
    EXPECT_EQ(text_atlas_b_end - text_atlas_b, 4194304);
}

TEST(TextAtlas, GlyphsFillTheirBoxWithinThreeTexels) {
    for (const Region& r : regions) {
        const Atlas& atlas = atlases[r.atlas];
        // Starting values for an empty box: if no glyph texel turns up they stay at 1024 and -1,
        // and the comparisons below fail.
        int top = N, bottom = -1, left = N, right = -1;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = 0; x < N; ++x)
                if (glyph(atlas.at(x, y))) {
                    // Half coverage means red * alpha of at least 32640: white at alpha 128
                    // passes, at alpha 127 (32385) it doesn't.
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_NEAR(top, r.glyph_top, 3) << r.name;
        EXPECT_NEAR(bottom, r.glyph_bottom, 3) << r.name;
        EXPECT_NEAR(left, r.glyph_left, 3) << r.name;
        EXPECT_NEAR(right, r.glyph_right, 3) << r.name;
    }
}

TEST(TextAtlas, RowsOutsideTheRegionsAreClear) {
    struct Clear {
        int atlas, first, last;
    };
    // Rows 70 to 205 are the wide gap between B0 and B1. The one-row gaps between other neighbours
    // may hold faint halo and are tested separately.
    const Clear clear[] = {{0, 0, 13}, {0, 908, 1023}, {1, 0, 16}, {1, 70, 205}};
    for (const Clear& c : clear)
        for (int y = c.first; y <= c.last; ++y)
            for (int x = 0; x < N; ++x) {
                const Texel t = atlases[c.atlas].at(x, y);
                ASSERT_TRUE(t.r == 0 && t.g == 0 && t.b == 0 && t.a == 0)
                    << "atlas " << char('A' + c.atlas) << " texel " << x << "," << y;
            }
}

TEST(TextAtlas, EdgeColumnsAndCornersAreClear) {
    for (const Atlas& atlas : atlases) {
        for (int y = 0; y < N; ++y)
            for (int x : {0, N - 1}) {
                const Texel t = atlas.at(x, y);
                ASSERT_TRUE(t.r == 0 && t.g == 0 && t.b == 0 && t.a == 0) << x << "," << y;
            }
    }
}

// Colours aren't multiplied by alpha here, so a clear texel could carry a hidden colour, which
// linear filtering would mix into its neighbours.
TEST(TextAtlas, TransparentTexelsAreBlack) {
    for (const Atlas& atlas : atlases)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const Texel t = atlas.at(x, y);
                if (t.a == 0) {
                    ASSERT_TRUE(t.r == 0 && t.g == 0 && t.b == 0) << x << "," << y;
                }
            }
}

TEST(TextAtlas, NeighbouringRegionsMeetAtANearlyClearRow) {
    for (size_t i = 0; i + 1 < std::size(regions); ++i) {
        const Region& upper = regions[i];
        const Region& lower = regions[i + 1];
        // A difference of 2 leaves one row between the bands: A1 ends at 137 and A2 starts at 139,
        // so row 138 is tested.
        if (upper.atlas != lower.atlas || lower.top - upper.bottom > 2) continue;
        for (int y = upper.bottom + 1; y < lower.top; ++y)
            EXPECT_LE(max_alpha_in_row(atlases[upper.atlas], y), 13) << upper.name << "/" << lower.name;
    }
    // The last region's glow has faded out by the last row.
    EXPECT_LE(max_alpha_in_row(atlases[1], 1023), 1);
}

TEST(TextAtlas, HalosAreSoftBlackAndSitALittleBelowTheGlyphs) {
    for (const Region& r : regions) {
        if (r.look != halo) continue;
        const Atlas& atlas = atlases[r.atlas];
        int dark_beside_glyph = 0;
        double glyph_y = 0, glyph_count = 0, halo_y = 0, halo_weight = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = 1; x < N - 1; ++x) {
                const Texel t = atlas.at(x, y);
                ASSERT_TRUE(grey(t)) << r.name << " " << x << "," << y;
                if (glyph(t)) {
                    glyph_y += y;
                    ++glyph_count;
                } else if (t.r == 0) {
                    // Weighted by alpha, so clear texels add nothing. Glyph edges with some red
                    // but under half coverage count towards neither centre.
                    halo_y += double(y) * t.a;
                    halo_weight += t.a;
                    if (t.a >= 230 && (glyph(atlas.at(x - 1, y)) || glyph(atlas.at(x + 1, y)))) ++dark_beside_glyph;
                }
            }
        // Nearly opaque right beside the letters.
        EXPECT_GT(dark_beside_glyph, 20) << r.name;
        // Centred a few texels under the glyphs.
        const double drop = halo_y / halo_weight - glyph_y / glyph_count;
        // Rows count downwards, so a positive drop puts the halo lower.
        EXPECT_GT(drop, 1.5) << r.name;
        EXPECT_LT(drop, 8) << r.name;
        // Outside the glyph rows there is only halo, black, still there ten rows under
        // the lowest glyph row.
        for (int k = 2; k <= 12; ++k)
            for (int x = 0; x < N; ++x) {
                // Starts two rows out, leaving one row for faint glyph edges. The rows may reach
                // into a neighbour's band: for A3, k = 12 reads row 405, the last of A2.
                ASSERT_EQ(atlas.at(x, r.glyph_top - k).r, 0) << r.name;
                ASSERT_EQ(atlas.at(x, r.glyph_bottom + k).r, 0) << r.name;
            }
        EXPECT_GT(max_alpha_in_row(atlas, r.glyph_bottom + 10), 10) << r.name;
    }
}

TEST(TextAtlas, TitleCreditsAndEventHaveAnOutlineAndAGreenGlowDownRight) {
    for (const Region& r : regions) {
        if (r.look != glow) continue;
        const Atlas& atlas = atlases[r.atlas];
        long pure_green = 0;
        int left = N, right = -1, top = N, bottom = -1;  // of every green-tinted texel
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = 1; x < N - 1; ++x) {
                const Texel t = atlas.at(x, y);
                if (t.a == 0) continue;
                if (glyph(t)) {
                    // A solid outline: every texel touching a glyph texel is opaque.
                    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                        ASSERT_EQ(atlas.at(x + dx, y + dy).a, 255) << r.name << " " << x << "," << y;
                    continue;
                }
                if (grey(t)) continue;  // outline, or glyph edge over it
                // Green, or green darkened where the outline covers it.
                ASSERT_GT(t.g, 0) << r.name;
                // Darkening must keep the ratio 50:219:17. Green 110 expects red 25.1 and blue
                // 8.5, so red 24 to 27 and blue 7 to 10 pass.
                EXPECT_NEAR(t.r, t.g * 50.0 / 219.0, 2.0) << r.name << " " << x << "," << y;
                EXPECT_NEAR(t.b, t.g * 17.0 / 219.0, 2.0) << r.name << " " << x << "," << y;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                if (t.r == 50 && t.g == 219 && t.b == 17) {
                    ++pure_green;
                    EXPECT_LE(t.a, 160) << r.name;  // low to middle alpha
                }
            }
        EXPECT_GT(pure_green, 1000) << r.name;
        // The glow spreads alike every way around glyphs moved about 10 texels down and right,
        // so it reaches about 20 texels further past their right and lower edges.
        const double shift_x = ((right - r.glyph_right) - (r.glyph_left - left)) / 2.0;
        // Half the difference of the overhangs cancels the even spread. For B3, tinted rows 625 to
        // 748 would reach 30 below and 10 above the glyph box, a shift of 10.
        const double shift_y = ((bottom - r.glyph_bottom) - (r.glyph_top - top)) / 2.0;
        EXPECT_NEAR(shift_x, 10, 4) << r.name;
        EXPECT_NEAR(shift_y, 10, 4) << r.name;
    }
}
