/*
 * Collects glyph contours in texel space, optionally strokes them, and turns them into coverage
 * values. Shapes own their arrays and are lent to FreeType as plain outline records for the length
 * of a call. FreeType then hands back horizontal spans through a callback, which merges them into
 * the target plane. Since y is negated when points are added, the clip box and the callback must
 * undo the same flip.
 */
#include "assets/atlas/outline_raster.h"

#include FT_STROKER_H

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die(const char* message) {
    std::fprintf(stderr, "vantorel_atlas: %s\n", message);
    std::exit(1);
}

// A view of the shape as FreeType's outline record (nothing copied).
FT_Outline as_outline(const Shape& shape) {
    // FreeType's point count is a short, so a larger shape would wrap around in the casts below.
    if (shape.points.size() > SHRT_MAX || shape.contour_ends.size() > SHRT_MAX)
        die("too many outline points on one line");
    FT_Outline o{};
    o.n_points = static_cast<short>(shape.points.size());
    o.n_contours = static_cast<short>(shape.contour_ends.size());
    o.points = const_cast<FT_Vector*>(shape.points.data());
    o.tags = const_cast<char*>(shape.tags.data());
    o.contours = const_cast<decltype(o.contours)>(shape.contour_ends.data());
    // Without the even-odd flag FreeType fills by the nonzero rule, which overlapping letters rely
    // on.
    o.flags = FT_OUTLINE_NONE;
    return o;
}

struct SpanTarget {
    Plane* plane;
};

void take_spans(int y, int count, const FT_Span* spans, void* user) {
    Plane& plane = *static_cast<SpanTarget*>(user)->plane;
    // For example, the top texel row lies between y = -1 and y = 0, so spans with y = -1 go to row
    // 0.
    const int row = -y - 1;  // FreeType row y covers texel row -y - 1
    if (row < 0 || row >= plane.height) return;
    for (int i = 0; i < count; ++i) {
        const float c = spans[i].coverage / 255.f;
        for (int x = spans[i].x; x < spans[i].x + spans[i].len; ++x) {
            if (x < 0 || x >= plane.width) continue;
            float& v = plane.at(x, row);
            // Taking the maximum instead of adding keeps values within 1 and makes the order of
            // fills irrelevant.
            if (c > v) v = c;
        }
    }
}

}  // namespace

void add_outline(Shape& shape, const FT_Outline& outline, double scale, double x, double y) {
    const auto base = static_cast<long>(shape.points.size());
    for (int i = 0; i < outline.n_points; ++i) {
        const double tx = x + scale * outline.points[i].x;
        const double ty = y - scale * outline.points[i].y;
        // Positions become 64ths of a texel: tx = 2.5 is stored as 160, and ty = 3 as -192.
        shape.points.push_back({std::lround(tx * 64), std::lround(-ty * 64)});
        shape.tags.push_back(outline.tags[i]);
    }
    for (int c = 0; c < outline.n_contours; ++c)
        shape.contour_ends.push_back(
            static_cast<decltype(shape.contour_ends)::value_type>(base + outline.contours[c]));
}

Shape stroke_band(FT_Library library, const Shape& shape, double radius) {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0) die("cannot make a stroker");
    // The radius is in 64ths as well; 3.78 texels become 242.
    FT_Stroker_Set(stroker, std::lround(radius * 64), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Outline source = as_outline(shape);
    // The final 0 treats the contours as closed, so the stroke has no end caps.
    if (FT_Stroker_ParseOutline(stroker, &source, 0) != 0) die("cannot stroke an outline");
    FT_UInt points = 0, contours = 0;
    FT_Stroker_GetCounts(stroker, &points, &contours);
    Shape band;
    // Export writes into arrays supplied by the caller, so they are sized from the counts
    // beforehand.
    band.points.resize(points);
    band.tags.resize(points);
    band.contour_ends.resize(contours);
    FT_Outline out = as_outline(band);
    out.n_points = 0;  // Export appends from here
    out.n_contours = 0;
    FT_Stroker_Export(stroker, &out);
    FT_Stroker_Done(stroker);
    band.points.resize(out.n_points);
    band.tags.resize(out.n_points);
    band.contour_ends.resize(out.n_contours);
    return band;
}

void fill_shape(FT_Library library, const Shape& shape, Plane& plane) {
    if (shape.points.empty()) return;
    FT_Outline outline = as_outline(shape);
    SpanTarget target{&plane};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = take_spans;
    params.user = &target;
    // The clip box is in whole pixels; a plane 1024 high covers y from -1024 to 0.
    params.clip_box = {0, -plane.height, plane.width, 0};
    if (FT_Outline_Render(library, &outline, &params) != 0) die("cannot render an outline");
}
