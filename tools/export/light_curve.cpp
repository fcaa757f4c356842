/*
 * Measures one way of lighting a scene against another by drawing the same frame plans with both.
 * light_curve_times picks moments from the timeline; light_curve_run turns them into plans, keeps
 * one reference picture for each, then for every face size draws the map light, reads its pixels
 * back and times the two lights. All draws share the render targets and the lamp map, so a picture
 * must be read before the next draw replaces it.
 */
#include "tools/export/light_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/clock.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/programs.h"
#include "tools/export/draw_timing.h"
#include "tools/export/picture_compare.h"
#include "tools/export/picture_scale.h"
#include "tools/common/png_file.h"

namespace {

struct Interval {
    float from, to;
};

// The stretches of the show (from the first demo time to its end) in which scene is shown.
std::vector<Interval> shown_stretches(int scene) {
    std::vector<Interval> shown;
    constexpr size_t count = sizeof scene_stretches / sizeof scene_stretches[0];
    for (size_t k = 0; k < count; ++k) {
        if (scene_stretches[k].scene != scene) continue;
        // A stretch is cut to the part that lies within the show, and one with nothing left is
        // dropped, so every interval returned has a positive length.
        const float from = std::max(scene_stretch_start(k), demo_time_from_frames(0));
        const float to = std::min(scene_stretches[k].until, DEMO_END_TIME);
        if (to > from) shown.push_back({from, to});
    }
    return shown;
}

std::vector<unsigned char> pixels_of(Target target, int* w, int* h) { return read_target(target, 3, w, h); }

// Draws plan's scene with its light, the lamp map first when it is the map's.
void draw_scene(const FramePlan& plan) {
    if (plan.light == Light::map) draw_pass(Pass::lamp_map, plan, render_targets, pass_program(Pass::lamp_map, plan));
    draw_pass(Pass::scene, plan, render_targets, pass_program(Pass::scene, plan));
}

// Exact on the left, map on the right, both final pictures of plan.
bool write_side_by_side(const std::string& path, FramePlan plan, std::string* error) {
    int w = 0, h = 0;
    // plan is this function's own copy, so switching its light does not touch the caller's. Each
    // final picture is read back before the next frame_passes draws over it.
    plan.light = Light::exact;
    frame_passes(plan, render_targets);
    const std::vector<unsigned char> exact = pixels_of(Target::final_frame, &w, &h);
    plan.light = Light::map;
    frame_passes(plan, render_targets);
    const std::vector<unsigned char> map = pixels_of(Target::final_frame, &w, &h);
    int width = 0;
    const std::vector<unsigned char> both = side_by_side({exact, map}, w, h, 0, &width);
    return write_png(path, both.data(), width, h, 3, error);
}

}  // namespace

std::vector<float> light_curve_times(int scene, int count) {
    const std::vector<Interval> shown = shown_stretches(scene);
    double length = 0;
    for (const Interval& s : shown) length += s.to - s.from;
    std::vector<float> times;
    for (int i = 0; i < count && length > 0; ++i) {
        // at is a position in the stretches laid end to end, and the loop below walks it back to
        // demo time. With stretches 0 to 10 and 20 to 30 and a count of 4, the positions are 2.5,
        // 7.5, 12.5 and 17.5; the third passes the first stretch, leaves 2.5, and becomes time
        // 22.5. A scene that is not shown has length 0 and yields no times.
        double at = (i + .5) / count * length;
        for (const Interval& s : shown) {
            if (at < s.to - s.from) {
                times.push_back(static_cast<float>(s.from + at));
                break;
            }
            at -= s.to - s.from;
        }
    }
    return times;
}

std::vector<LightCurveRow> light_curve_run(const LightCurveRequest& request, std::string* error) {
    std::vector<LightCurveRow> rows;
    for (int s = 0; s < SCENE_COUNT; ++s) {
        if (request.scene >= 0 && s != request.scene) continue;
        const std::vector<float> times = light_curve_times(s, request.times);
        std::vector<FramePlan> plans;
        // exact[i] is the picture of plans[i]. These pictures do not depend on the face size, so
        // they are drawn once and compared with every face.
        std::vector<std::vector<unsigned char>> exact;
        std::vector<double> exact_cpu;
        for (const float t : times) {
            FramePlan plan = plan_frame(t);
            plans.push_back(plan);
            int w = 0, h = 0;
            draw_scene(plan);
            exact.push_back(pixels_of(Target::scene, &w, &h));
        }
        for (const int face : request.faces) {
            if (!lamp_map_init(face)) {
                *error = "the lamp map of face size " + std::to_string(face) + " cannot be drawn into";
                return {};
            }
            LightCurveRow row;
            row.scene = scene_names[s];
            row.face = face;
            std::vector<double> costs, psnrs;
            size_t within3 = 0, within8 = 0, pixels = 0;
            for (size_t i = 0; i < plans.size(); ++i) {
                FramePlan exact_plan = plans[i], map_plan = plans[i];
                map_plan.light = Light::map;
                // Untimed first draws, then the two lights in turn.
                draw_scene(map_plan);
                int w = 0, h = 0;
                const std::vector<unsigned char> map = pixels_of(Target::scene, &w, &h);
                std::vector<double> ratios;
                for (int r = 0; r < request.repeat; ++r) {
                    // The two lights are timed back to back and only their ratio is kept, so a
                    // slow drift in machine speed hits both sides of a pair. The map's time
                    // includes its lamp map pass, because draw_scene draws both. A reading of 0
                    // for the exact light gives the ratio 0 instead of a division by zero.
                    const double exact_time = cpu_time_of([&] { draw_scene(exact_plan); });
                    const double map_time = cpu_time_of([&] { draw_scene(map_plan); });
                    ratios.push_back(exact_time > 0 ? map_time / exact_time : 0);
                }
                costs.push_back(median_of(ratios));
                psnrs.push_back(psnr(exact[i], map));
                // These counts run over all the times and are divided once after the loop, so the
                // shares are of all pixels together, not a median as the cost is.
                within3 += pixels_within(exact[i], map, 3);
                within8 += pixels_within(exact[i], map, 8);
                pixels += map.size() / 3;
            }
            row.cost = median_of(costs);
            row.psnr_median = median_of(psnrs);
            row.psnr_worst = psnrs.empty() ? 0 : *std::min_element(psnrs.begin(), psnrs.end());
            row.within3 = pixels > 0 ? double(within3) / double(pixels) : 0;
            row.within8 = pixels > 0 ? double(within8) / double(pixels) : 0;
            rows.push_back(row);
        }
        // Undoes the face sizes tried above before the stills and the next scene are drawn.
        if (!lamp_map_init(LAMP_MAP_FACE)) {
            *error = "the lamp map cannot be drawn into";
            return {};
        }
        if (request.stills.empty()) continue;
        // Four of the times, the first of each quarter of the list.
        for (size_t q = 0; q < 4 && !plans.empty(); ++q) {
            // With 8 plans this picks 0, 2, 4 and 6. With 3 it picks 0, 0, 1 and 2, and the
            // repeated still is written again under the same name.
            const size_t i = q * plans.size() / 4;
            char name[160];
            // The name brings its own leading slash, so stills is given without one at its end. A
            // plan at 12.5 seconds ends in _12.50.png.
            std::snprintf(name, sizeof name, "/%s_%.2f.png", scene_names[s], plans[i].t);
            if (!write_side_by_side(request.stills + name, plans[i], error)) return {};
        }
    }
    return rows;
}

bool light_curve_print(const std::vector<LightCurveRow>& rows, std::FILE* out) {
    bool ok = std::fprintf(out, "%-30s %6s %8s %12s %11s %9s %9s\n", "scene", "face", "cost", "psnr_median",
                           "psnr_worst", "within3", "within8") >= 0;
    for (const LightCurveRow& r : rows)
        ok = ok && std::fprintf(out, "%-30s %6d %8.3f %9.2f dB %8.2f dB %8.2f%% %8.2f%%\n", r.scene.c_str(), r.face,
                                r.cost, r.psnr_median, r.psnr_worst, 100 * r.within3, 100 * r.within8) >= 0;
    return ok;
}
