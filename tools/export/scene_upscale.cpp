#include "tools/export/scene_upscale.h"

#include <algorithm>
#include <cstdlib>

#include "direction/frame_scale.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "tools/export/light_curve.h"
#include "tools/export/picture_compare.h"
#include "tools/export/picture_scale.h"
#include "tools/common/png_file.h"

namespace {

constexpr int CROP_FACTOR = 3;  // how much a crop is enlarged in a still
constexpr int STILL_GAP = 3;    // grey pixels between the crops

struct Pictures {
    std::vector<unsigned char> full, cubic, bilinear;
};

std::vector<unsigned char> drawn_scene(const FramePlan& plan, int* w, int* h) {
    draw_pass(Pass::scene, plan, render_targets, pass_program(Pass::scene, plan));
    return read_target(Target::scene, 3, w, h, plan.scale);
}

// The scene of plan at the frame's size; then drawn at scale and scaled up by the composite
// (the glow target cleared to black, so the frame holds the scene alone) and bilinearly
// from the drawn part as read back.
Pictures pictures_of(FramePlan plan, float scale) {
    Pictures p;
    int w = 0, h = 0, drawn_w = 0, drawn_h = 0;
    plan.scale = 1.f;
    p.full = drawn_scene(plan, &w, &h);
    plan.scale = scale;
    const std::vector<unsigned char> drawn = drawn_scene(plan, &drawn_w, &drawn_h);
    p.bilinear = bilinear_scaled(drawn, drawn_w, drawn_h, w, h);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.glow_framebuffer);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_pass(Pass::composite, plan, render_targets, pass_program(Pass::composite, plan));
    p.cubic = read_target(Target::final_frame, 3, &w, &h);
    return p;
}

// How much the picture changes from pixel to pixel in the rectangle: where the filters
// differ most.
long detail(const std::vector<unsigned char>& rgb, int w, int x0, int y0, int cw, int ch) {
    long sum = 0;
    for (int y = y0; y + 1 < y0 + ch; ++y)
        for (int x = x0; x + 1 < x0 + cw; ++x)
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int i, int j) {
                    return static_cast<int>(rgb[(static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)) * 3 +
                                                static_cast<size_t>(c)]);
                };
                sum += std::abs(at(x + 1, y) - at(x, y)) + std::abs(at(x, y + 1) - at(x, y));
            }
    return sum;
}

struct Crop {
    int x = 0, y = 0;
    long detail = -1;
};

// The quarter-side rectangle, on a grid of half its sides, with the most detail.
Crop busiest_crop(const std::vector<unsigned char>& rgb, int w, int h) {
    const int cw = std::max(1, w / 4), ch = std::max(1, h / 4);
    Crop best;
    for (int y = 0; y + ch <= h; y += std::max(1, ch / 2))
        for (int x = 0; x + cw <= w; x += std::max(1, cw / 2)) {
            const long d = detail(rgb, w, x, y, cw, ch);
            if (d > best.detail) best = {x, y, d};
        }
    return best;
}

// Full size, the composite's upscale and the bilinear one, the same crop of each enlarged.
bool write_still(const std::string& path, const Pictures& p, int w, int h, std::string* error) {
    const Crop crop = busiest_crop(p.full, w, h);
    const int cw = std::max(1, w / 4), ch = std::max(1, h / 4);
    std::vector<std::vector<unsigned char>> crops;
    for (const auto* picture : {&p.full, &p.cubic, &p.bilinear})
        crops.push_back(crop_enlarged(*picture, w, crop.x, crop.y, cw, ch, CROP_FACTOR));
    int width = 0;
    const std::vector<unsigned char> row = side_by_side(crops, cw * CROP_FACTOR, ch * CROP_FACTOR, STILL_GAP, &width);
    return write_png(path, row.data(), width, ch * CROP_FACTOR, 3, error);
}

void append(std::vector<unsigned char>& all, const std::vector<unsigned char>& more) {
    all.insert(all.end(), more.begin(), more.end());
}

}  // namespace

std::vector<UpscaleRow> upscale_run(const UpscaleRequest& request, std::string* error) {
    std::vector<UpscaleRow> rows;
    const int w = render_targets.width, h = render_targets.height;
    for (int s = 0; s < SCENE_COUNT; ++s) {
        if (request.scene >= 0 && s != request.scene) continue;
        UpscaleRow row;
        row.scene = scene_names[s];
        std::vector<unsigned char> full, cubic, bilinear;
        // The still shows the time with the most detail in the full-size picture.
        long most_detail = -1;
        Pictures still;
        float still_time = 0;
        for (const float t : light_curve_times(s, request.times)) {
            const Pictures p = pictures_of(plan_frame(t), request.scale);
            row.cubic_closer += psnr(p.full, p.cubic) > psnr(p.full, p.bilinear);
            ++row.times;
            append(full, p.full);
            append(cubic, p.cubic);
            append(bilinear, p.bilinear);
            const long d = request.stills.empty() ? 0 : detail(p.full, w, 0, 0, w, h);
            if (d > most_detail) {
                most_detail = d;
                still = p;
                still_time = t;
            }
        }
        row.psnr_cubic = psnr(full, cubic);
        row.psnr_bilinear = psnr(full, bilinear);
        rows.push_back(row);
        if (request.stills.empty() || row.times == 0) continue;
        char name[160];
        std::snprintf(name, sizeof name, "/%s_%.2f.png", scene_names[s], still_time);
        if (!write_still(request.stills + name, still, w, h, error)) return {};
    }
    return rows;
}

bool upscale_print(const UpscaleRequest& request, const std::vector<UpscaleRow>& rows, std::FILE* out) {
    const DrawnSizes drawn = drawn_sizes(request.width, request.height, request.scale);
    bool ok = std::fprintf(out, "size %dx%d, scale %.2f: the scene drawn at %dx%d; PSNR against the scene drawn at "
                                "the full size\n",
                           request.width, request.height, request.scale, drawn.width, drawn.height) >= 0;
    ok = ok && std::fprintf(out, "%-30s %14s %11s %8s\n", "scene", "composite", "bilinear", "closer") >= 0;
    for (const UpscaleRow& r : rows)
        ok = ok && std::fprintf(out, "%-30s %11.2f dB %8.2f dB %6d/%d\n", r.scene.c_str(), r.psnr_cubic,
                                r.psnr_bilinear, r.cubic_closer, r.times) >= 0;
    return ok;
}
