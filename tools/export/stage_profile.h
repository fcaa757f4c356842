// `vantorel-export profile`: where each scene pass's time goes, from stage-skipping copies of
// the scene programs drawn alternately with the full ones.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct StageProfileRequest {
    int width = 0, height = 0;  // defaults: the exporter's options' table
    std::vector<float> times;   // scene times for every scene; empty: each scene's own (below)
    int scene = -1;             // one scene by index, or -1 for all four
    int repeat = 0;             // timed pairs of each copy with the full program at each time

    bool operator==(const StageProfileRequest&) const = default;
};

// How many scene times a scene gets by default.
constexpr int PROFILE_DEFAULT_TIMES = 4;

// The scene times at which the show draws the scene, spread evenly over all the demo time in
// which the timeline shows it: PROFILE_DEFAULT_TIMES of them, each in the middle of its share.
// Empty when the timeline never shows the scene.
std::vector<float> profile_scene_times(int scene);

struct StageProfileRow {
    std::string scene;
    std::vector<float> times;
    double full_cpu_ms = 0;      // median CPU time of the full scene pass
    // One per profile stage, in its order; none where the scene lacks the stage. Noise can
    // make a small share negative.
    std::vector<std::optional<double>> shares;
};

// Needs the renderer started at the request's size. On a copy that does not build, sets error
// and returns no rows.
std::vector<StageProfileRow> stage_profile_run(const StageProfileRequest& request, std::string* error);

// The table, a row a line under a header, then each scene's times. Returns false if a write failed.
bool stage_profile_print(const StageProfileRequest& request, const std::vector<StageProfileRow>& rows, std::FILE* out);
