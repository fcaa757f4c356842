/*
 * Builds the other folder's programs before the first draw, so one that fails ends the run early,
 * then draws theirs and ours in pairs into the shared render targets. Each draw is timed and its
 * target read back before the next draw overwrites it. A tally per scene, and one for the blur
 * across the scenes, gathers the pairs and turns them into rows. The blur reads whatever the scene
 * target holds, so a scene picture of ours has to be there before each measured pair of blurs.
 */
#include "tools/export/shader_ab.h"

#include <algorithm>
#include <cstdlib>

#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/gl_entry_points.h"
#include "gl/program_build.h"
#include "gl/programs.h"
#include "shaders/glsl_assembly.h"
#include "tools/export/draw_timing.h"
#include "tools/export/headless.h"

namespace {

// Returns 0, which GL never gives as a program's name, after setting error. A build failure is
// told in one line: the log is cut to PROGRAM_LOG_SHOWN characters and then at its first newline,
// or kept whole up to there if it has none.
GLuint build_program(const std::string& path, std::string* error) {
    GlslAssembly assembly;
    if (!glsl_assemble(path, &assembly)) {
        *error = assembly.error;
        return 0;
    }
    const ProgramBuild built = program_build(assembly.text.c_str());
    if (!built.linked) {
        const std::string log = built.log.substr(0, PROGRAM_LOG_SHOWN);
        *error = path + " does not build: " + log.substr(0, log.find('\n'));
        return 0;
    }
    return built.program;
}

// A scene pass or a blur pass of the frame sequence, drawn with the given program; the
// blur reads the scene target as it is.
void scene_pass(GLuint program, Scene scene, float scene_time) {
    draw_pass(Pass::scene, FramePlan{0.f, scene, scene_time, 0.f}, render_targets, program);
}
void blur_pass(GLuint program) { draw_pass(Pass::blur, FramePlan{}, render_targets, program); }

// The sums over many draw pairs. The quotient of theirs and ours weighs long draws more, while
// ratios keeps each pair by itself for a median that a stray slow draw hardly moves.
struct Tally {
    std::vector<double> ratios;
    double theirs = 0, ours = 0;
    size_t values = 0, within = 0;
    int largest = 0;

    void add(double their_time, double our_time, const std::vector<unsigned char>& a,
             const std::vector<unsigned char>& b) {
        theirs += their_time;
        ours += our_time;
        // A time of 0 of ours cannot be divided by; such a pair is noted as ratio 0 and still
        // takes its place in the median.
        ratios.push_back(our_time > 0 ? their_time / our_time : 0);
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int difference = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
            // A step of 1 is let pass as rounding: 100 against 101 counts as within, 100 against
            // 102 does not and raises largest to at least 2.
            within += difference <= 1;
            largest = std::max(largest, difference);
        }
        values += std::min(a.size(), b.size());
    }

    // Sorts ratios in place, so the order of the draws is gone afterwards. The median is the
    // element at size / 2: of four ratios the third, not the mean of the middle two. A tally
    // without pairs gives zeros instead of dividing by zero.
    ShaderAbRow row(const std::string& name) {
        std::sort(ratios.begin(), ratios.end());
        ShaderAbRow r;
        r.name = name;
        r.cpu_ratio_sum = ours > 0 ? theirs / ours : 0;
        r.cpu_ratio_median = ratios.empty() ? 0 : ratios[ratios.size() / 2];
        r.agreement = values > 0 ? static_cast<double>(within) / static_cast<double>(values) : 0;
        r.largest_difference = largest;
        return r;
    }
};

std::vector<unsigned char> pixels_of(Target target) {
    int w = 0, h = 0;
    // The size is dropped: both pictures of a pair come from the same target.
    return read_target(target, 3, &w, &h);
}

}  // namespace

std::vector<ShaderAbRow> shader_ab_run(const ShaderAbRequest& request, std::string* error) {
    const std::vector<float>& times = request.times;

    // 0 stands for a scene without a program of theirs, because request.scene leaves it out or
    // glow_only skips them all; the loops below test for it.
    GLuint their_scene[SCENE_COUNT] = {};
    for (int s = 0; s < SCENE_COUNT && !request.glow_only; ++s) {
        if (request.scene >= 0 && s != request.scene) continue;
        const ProgramIndex program = scene_program_index(static_cast<Scene>(s));
        their_scene[s] = build_program(request.shaders + "/" + shader_files[program], error);
        if (their_scene[s] == 0) return {};
    }
    const GLuint their_blur = build_program(request.shaders + "/" + shader_files[PROGRAM_BLUR], error);
    if (their_blur == 0) return {};

    std::vector<ShaderAbRow> rows;
    Tally glow;
    for (int s = 0; s < SCENE_COUNT; ++s) {
        if (request.scene >= 0 && s != request.scene) continue;
        const Scene scene = static_cast<Scene>(s);
        const GLuint ours = scene_program(scene);
        const GLuint theirs = their_scene[s];
        const GLuint our_blur = program_names[PROGRAM_BLUR];
        // The driver compiles its own variants of a program at its first draws: untimed.
        for (int warm = 0; warm < 2; ++warm) {
            // front() needs at least one time in the request. The blurs' times are thrown away
            // here.
            if (theirs != 0) scene_pass(theirs, scene, times.front());
            cpu_time_of([&] { blur_pass(their_blur); });
            scene_pass(ours, scene, times.front());
            cpu_time_of([&] { blur_pass(our_blur); });
        }
        Tally tally;
        for (const float t : times) {
            if (theirs == 0) scene_pass(ours, scene, t);  // the blurs' input only
            for (int k = 0; k < request.repeat; ++k) {
                // Whose draw goes first alternates, so neither always runs on a warmer cache.
                const bool theirs_first = k % 2 == 0;
                if (theirs != 0) {
                    double their_time = 0, our_time = 0;
                    std::vector<unsigned char> their_pixels, our_pixels;
                    for (int turn = 0; turn < 2; ++turn) {
                        // True for their turn: with k = 0 theirs is drawn at turn 0 and ours at
                        // turn 1, with k = 1 the other way round.
                        if ((turn == 0) == theirs_first) {
                            their_time = cpu_time_of([&] { scene_pass(theirs, scene, t); });
                            their_pixels = pixels_of(Target::scene);
                        } else {
                            our_time = cpu_time_of([&] { scene_pass(ours, scene, t); });
                            our_pixels = pixels_of(Target::scene);
                        }
                    }
                    tally.add(their_time, our_time, their_pixels, our_pixels);
                    // Both blurs go over our scene picture, in the target unless theirs came last.
                    if (!theirs_first) scene_pass(ours, scene, t);
                }
                double their_blur_time = 0, our_blur_time = 0;
                std::vector<unsigned char> their_glow, our_glow;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn == 0) == theirs_first) {
                        their_blur_time = cpu_time_of([&] { blur_pass(their_blur); });
                        their_glow = pixels_of(Target::glow);
                    } else {
                        our_blur_time = cpu_time_of([&] { blur_pass(our_blur); });
                        our_glow = pixels_of(Target::glow);
                    }
                }
                // One tally takes the blurs of each scene drawn: two scenes, three times and a
                // repeat of 4 make 24 pairs.
                glow.add(their_blur_time, our_blur_time, their_glow, our_glow);
            }
        }
        // With glow_only no scene gets a row, and the glow row below is the only one.
        if (theirs != 0) rows.push_back(tally.row(scene_names[s]));
    }
    rows.push_back(glow.row("glow"));
    return rows;
}

bool shader_ab_print(const std::vector<ShaderAbRow>& rows, std::FILE* out) {
    if (std::fprintf(out, "%-30s %14s %14s %14s %8s\n", "program", "cpu_ratio_sum", "cpu_ratio_med",
                     "within_1/255", "largest") < 0)
        return false;
    // The x and the percent sign take the last column of a field, so %13.3fx fills the header's
    // %14s.
    for (const ShaderAbRow& r : rows)
        if (std::fprintf(out, "%-30s %13.3fx %13.3fx %13.4f%% %8d\n", r.name.c_str(), r.cpu_ratio_sum,
                         r.cpu_ratio_median, 100.0 * r.agreement, r.largest_difference) < 0)
            return false;
    return true;
}
