#include "tools/export/fma_rate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "direction/passes.h"
#include "direction/targets.h"
#include "gl/program_build.h"
#include "tools/export/draw_timing.h"
#include "tools/export/stage_copies.h"

extern "C" const unsigned char fma_calibration_source[];

namespace {

// Work per draw to aim for, so that the loop and not the pass's fixed cost sets the time
// (about 2^28 multiply-adds, tens of milliseconds on a software renderer), with at least
// 1024 a pixel.
constexpr double DRAW_WORK = 268435456.0;
constexpr long PER_PIXEL_LEAST = 1024;
constexpr long PER_PIXEL_MOST = 65536;
constexpr long ROUND_LENGTH = 32;  // multiply-adds of one chain in one round of the loop

GLuint calibration_program(int chains, long rounds) {
    const std::string chains_line = "CHAINS " + std::to_string(chains);
    const std::string rounds_line = "ROUNDS " + std::to_string(rounds);
    const std::string source = source_with_defines(reinterpret_cast<const char*>(fma_calibration_source),
                                                   {chains_line.c_str(), rounds_line.c_str()});
    const ProgramBuild built = program_build(source.c_str());
    return built.linked ? built.program : 0;
}

}  // namespace

FmaRate fma_rate_measure(int width, int height, int draws) {
    const double pixels = static_cast<double>(width) * height;
    // Whole rounds for every chain count.
    constexpr long granule = ROUND_LENGTH * 8;
    const long per_pixel =
        std::clamp(static_cast<long>(DRAW_WORK / pixels) / granule * granule, PER_PIXEL_LEAST, PER_PIXEL_MOST);
    // Program 0, without the loop, is the pass's own cost, taken off the others.
    constexpr int PROGRAMS = FMA_CHAIN_KINDS + 1;
    GLuint programs[PROGRAMS] = {calibration_program(8, 0)};
    for (int c = 0; c < FMA_CHAIN_KINDS; ++c)
        programs[c + 1] = calibration_program(FMA_CHAIN_COUNTS[c], per_pixel / (ROUND_LENGTH * FMA_CHAIN_COUNTS[c]));
    FmaRate rate;
    rate.per_pixel = static_cast<double>(per_pixel);
    for (const GLuint program : programs)
        if (program == 0) return rate;

    const FramePlan plan{0.f, SCENE_COUNT, 1.f, 0.f};
    std::vector<double> seconds[PROGRAMS];
    for (int round = -1; round < std::max(draws, 1); ++round) {
        for (int p = 0; p < PROGRAMS; ++p) {
            // The order turns each round, so none always runs on a warmer cache.
            const int which = (p + std::max(round, 0)) % PROGRAMS;
            const double s = wall_time_of([&] { draw_pass(Pass::scene, plan, render_targets, programs[which]); });
            if (round >= 0) seconds[which].push_back(s);  // round -1 warms the driver up
        }
    }

    const double base = median_of(seconds[0]);
    for (int c = 0; c < FMA_CHAIN_KINDS; ++c) {
        const double loop = median_of(seconds[c + 1]) - base;
        rate.rate[c] = loop > 0 ? pixels * static_cast<double>(per_pixel) / loop : 0;
    }
    return rate;
}
