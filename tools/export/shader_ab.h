// `vantorel-export ab`: the scene and blur programs of another checkout's shaders/ folder
// against today's, drawn alternately at the same scene times, compared for CPU time and
// pixels.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ShaderAbRequest {
    std::string shaders;      // the other checkout's shaders/ folder
    int width = 0, height = 0;  // defaults: the exporter's options' table
    std::vector<float> times;   // scene times
    int scene = -1;             // one scene by index, or -1 for all four
    int repeat = 0;             // draws of each program at each time
    bool glow_only = false;     // the blurs alone, over our scene pictures

    bool operator==(const ShaderAbRequest&) const = default;
};

struct ShaderAbRow {
    std::string name;            // a scene's name, or "glow" for the blur
    double cpu_ratio_sum = 0;    // their CPU time over ours, summed over every draw
    double cpu_ratio_median = 0; // the median of the per-draw ratios
    double agreement = 0;        // share of channel values within 1/255 of theirs
    int largest_difference = 0;  // in 1/255 steps
};

// Needs the renderer started at the request's size. On a program that does not assemble
// or build, sets error and returns no rows.
std::vector<ShaderAbRow> shader_ab_run(const ShaderAbRequest& request, std::string* error);

// The table, a row a line under a header. Returns false if a write failed.
bool shader_ab_print(const std::vector<ShaderAbRow>& rows, std::FILE* out);
