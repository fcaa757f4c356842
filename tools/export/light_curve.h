// `vantorel-export light`: the map light against the exact light, scene by scene and map
// size by map size: what it costs (CPU time of the lamp map and scene passes over the
// exact scene pass) and how far its pictures lie from the exact ones, at times spread over
// the stretches in which the timeline shows each scene; and side-by-side stills to judge
// by eye.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct LightCurveRequest {
    std::vector<int> faces;  // lamp map face sizes to try
    int times = 0;           // scene times a scene, spread over its stretches
    int scene = -1;          // one scene by index, or -1 for all four
    int repeat = 0;          // timed draws of each light at each time
    std::string stills;      // a folder for the side-by-side stills, or none

    bool operator==(const LightCurveRequest&) const = default;
};

struct LightCurveRow {
    std::string scene;
    int face = 0;
    double cost = 0;           // median over the times of the map light's CPU time over the exact's
    double psnr_median = 0;    // dB, of the scene target against the exact light's
    double psnr_worst = 0;
    double within3 = 0;        // share of pixels with every channel within 3/255 (all times)
    double within8 = 0;
};

// The demo times at which the look is compared: count of them, evenly spread over the
// stretches of the show in which the timeline shows scene (at the middles of count equal
// shares of their joined length).
std::vector<float> light_curve_times(int scene, int count);

// Needs the renderer started at the size wanted. Leaves the lamp map at its usual face size.
// Returns no rows, with error set, when a still cannot be written.
std::vector<LightCurveRow> light_curve_run(const LightCurveRequest& request, std::string* error);

// The table, a row a line under a header. Returns false if a write failed.
bool light_curve_print(const std::vector<LightCurveRow>& rows, std::FILE* out);
