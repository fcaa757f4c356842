/*
 * Times each scene's full program against copies with stages skipped and turns the ratios of CPU
 * time into shares. The scene times come from the request or, if it has none, from
 * profile_scene_times(), which spreads them over the stretches that show the scene. Copies, ratios
 * and shares are all indexed by a stage's place in profile_stages(), and the printer walks the
 * same table, so that order is what ties a value to its column.
 */
#include "tools/export/stage_profile.h"

#include <algorithm>

#include "audio/clock.h"
#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "gl/program_build.h"
#include "gl/programs.h"
#include "tools/export/draw_timing.h"
#include "tools/export/stage_copies.h"

namespace {

struct Span {
    float from, to;
};

// The stretches of demo time in which the timeline shows the scene, within the show.
std::vector<Span> shown_spans(Scene scene) {
    const float show_start = demo_time_from_frames(0);
    std::vector<Span> spans;
    for (size_t k = 0; k < std::size(scene_stretches); ++k) {
        if (scene_stretches[k].scene != scene) continue;
        const float from = std::max(scene_stretch_start(k), show_start);
        const float to = std::min(scene_stretches[k].until, DEMO_END_TIME);
        // A stretch wholly before the show's start or after its end comes out with from at or past
        // to, and is dropped.
        if (from < to) spans.push_back({from, to});
    }
    return spans;
}

void scene_pass(GLuint program, Scene scene, float scene_time) {
    draw_pass(Pass::scene, FramePlan{0.f, scene, scene_time, 0.f}, render_targets, program);
}

}  // namespace

// Gives no times for a scene the timeline never shows, which stage_profile_run() takes as nothing
// to time.
std::vector<float> profile_scene_times(int scene) {
    const std::vector<Span> spans = shown_spans(static_cast<Scene>(scene));
    double total = 0;
    for (const Span& s : spans) total += s.to - s.from;
    std::vector<float> times;
    if (spans.empty()) return times;
    for (int i = 0; i < PROFILE_DEFAULT_TIMES; ++i) {
        // The middle of share i, measured along the spans laid end to end.
        double along = total * (i + .5) / PROFILE_DEFAULT_TIMES;
        size_t k = 0;
        // Steps over whole spans until the rest falls inside one. If there were five times, spans
        // 10 to 14 and 30 to 36 (total 10) would give along = 1, 3, 5, 7, 9 and so the demo times
        // 11, 13, 31, 33, 35. The test of k + 1 keeps a rounding error in the total from running
        // past the last span.
        while (k + 1 < spans.size() && along > spans[k].to - spans[k].from) {
            along -= spans[k].to - spans[k].from;
            ++k;
        }
        // The spans are in demo time, but a scene is drawn at its own scene time, which plan_frame
        // works out.
        times.push_back(plan_frame(static_cast<float>(spans[k].from + along)).scene_time);
    }
    return times;
}

std::vector<StageProfileRow> stage_profile_run(const StageProfileRequest& request, std::string* error) {
    const std::vector<ProfileStage>& stages = profile_stages();
    std::vector<StageProfileRow> rows;
    for (int s = 0; s < SCENE_COUNT; ++s) {
        if (request.scene >= 0 && s != request.scene) continue;
        const Scene scene = static_cast<Scene>(s);
        StageProfileRow row;
        row.scene = scene_names[s];
        // Times given in the request serve every scene drawn, whether or not the timeline shows it
        // then.
        row.times = request.times.empty() ? profile_scene_times(s) : request.times;
        if (row.times.empty()) {
            rows.push_back(row);  // never shown, nothing to time
            continue;
        }

        // The full program is the embedded one, as the show draws it; a copy per stage the
        // scene has, 0 for the others.
        const std::string source = shader_sources[scene_program_index(scene)];
        const GLuint full = scene_program(scene);
        std::vector<GLuint> copies(stages.size(), 0);
        for (size_t c = 0; c < stages.size(); ++c) {
            if (!scene_has_stage(source, stages[c])) continue;
            const ProgramBuild built = program_build(source_with_defines(source, stages[c].defines).c_str());
            if (!built.linked) {
                const std::string log = built.log.substr(0, PROGRAM_LOG_SHOWN);
                *error = row.scene + " without " + stages[c].column + " does not build: " + log.substr(0, log.find('\n'));
                // The rows of scenes already timed are given up too: a caller gets either all the
                // rows or an error.
                return {};
            }
            copies[c] = built.program;
        }

        // The driver compiles its own variants of a program at its first draws: untimed.
        for (int warm = 0; warm < 2; ++warm) {
            scene_pass(full, scene, row.times.front());
            for (const GLuint copy : copies)
                if (copy != 0) scene_pass(copy, scene, row.times.front());
        }
        std::vector<std::vector<double>> ratios(stages.size());
        std::vector<double> full_seconds;
        int pair = 0;
        for (const float t : row.times) {
            for (int k = 0; k < request.repeat; ++k) {
                for (size_t c = 0; c < stages.size(); ++c) {
                    if (copies[c] == 0) continue;
                    // Which of the two goes first alternates, so neither always runs on a
                    // warmer cache.
                    double full_time = 0, copy_time = 0;
                    const bool full_first = pair++ % 2 == 0;
                    for (int turn = 0; turn < 2; ++turn) {
                        if ((turn == 0) == full_first) full_time = cpu_time_of([&] { scene_pass(full, scene, t); });
                        else copy_time = cpu_time_of([&] { scene_pass(copies[c], scene, t); });
                    }
                    // The full program is timed anew beside each copy, so a slow spell of the
                    // machine tends to fall on both halves of a ratio. With seven copies, three
                    // times and a repeat of 2, full_seconds gets 42 entries and each stage's
                    // ratios 6.
                    full_seconds.push_back(full_time);
                    ratios[c].push_back(full_time > 0 ? copy_time / full_time : 0);
                }
            }
        }

        row.full_cpu_ms = 1000 * median_of(full_seconds);
        for (size_t c = 0; c < stages.size(); ++c) {
            if (copies[c] == 0) {
                // The empty entry keeps shares in step with the stages; it is printed as a dash.
                row.shares.push_back(std::nullopt);
                continue;
            }
            const double ratio = median_of(ratios[c]);
            // A march-only copy at 0.4 of the full time means a share of 40%, while a copy at 0.7
            // without its stage means that stage took 30%. The shares need not add up to 100%,
            // since the gather's includes its shadows, and noise can push one below zero: a ratio
            // of 1.02 gives -2%.
            row.shares.push_back(stages[c].kept_alone ? ratio : 1 - ratio);
        }
        rows.push_back(row);
    }
    return rows;
}

bool stage_profile_print(const StageProfileRequest& request, const std::vector<StageProfileRow>& rows, std::FILE* out) {
    const std::vector<ProfileStage>& stages = profile_stages();
    if (std::fprintf(out, "size %dx%d, %d draw pairs per copy and time; share of the scene pass's CPU time\n",
                     request.width, request.height, request.repeat) < 0 ||
        std::fprintf(out, "%-30s %11s", "scene", "full_cpu_ms") < 0)
        return false;
    for (const ProfileStage& stage : stages)
        if (std::fprintf(out, " %*s", std::max(7, static_cast<int>(std::string(stage.column).size())), stage.column) < 0)
            return false;
    if (std::fputc('\n', out) == EOF) return false;
    for (const StageProfileRow& row : rows) {
        // Tested before the shares are read, because a row without times has none to index.
        if (row.times.empty()) {
            if (std::fprintf(out, "%-30s not shown by the timeline\n", row.scene.c_str()) < 0) return false;
            continue;
        }
        if (std::fprintf(out, "%-30s %11.2f", row.scene.c_str(), row.full_cpu_ms) < 0) return false;
        for (size_t c = 0; c < stages.size(); ++c) {
            // The same width as in the header, at least 7 or the column name's length. A number
            // gets one less to leave room for its percent sign: under gather_shadows, 13 and the
            // sign make 14.
            const int width = std::max(7, static_cast<int>(std::string(stages[c].column).size()));
            const int written = !row.shares[c] ? std::fprintf(out, " %*s", width, "-")
                                               : std::fprintf(out, " %*.1f%%", width - 1, 100 * *row.shares[c]);
            if (written < 0) return false;
        }
        if (std::fputc('\n', out) == EOF) return false;
    }
    for (const StageProfileRow& row : rows) {
        if (row.times.empty()) continue;
        if (std::fprintf(out, "times %s", row.scene.c_str()) < 0) return false;
        // Nine significant digits are enough to read the same float back, so the times listed are
        // exactly those drawn.
        for (size_t i = 0; i < row.times.size(); ++i)
            if (std::fprintf(out, "%s%.9g", i == 0 ? " " : ",", row.times[i]) < 0) return false;
        if (std::fputc('\n', out) == EOF) return false;
    }
    return true;
}
