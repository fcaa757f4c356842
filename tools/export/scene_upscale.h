// `vantorel-export upscale`: how close the scene drawn at a scale and scaled up to the frame
// comes to the scene drawn at the frame's size, with the composite's cubic filter and with
// the bilinear one, scene by scene; and crops of the three side by side to judge by eye.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct UpscaleRequest {
    int width = 0, height = 0;  // the frame's size
    float scale = 0;            // the scale the scene is drawn at
    int times = 0;              // scene times a scene, spread over its stretches
    int scene = -1;             // one scene by index, or -1 for all four
    std::string stills;         // a folder for the side-by-side crops, or none

    bool operator==(const UpscaleRequest&) const = default;
};

struct UpscaleRow {
    std::string scene;
    double psnr_cubic = 0;     // dB, over all the scene's times, of the composite's upscale
    double psnr_bilinear = 0;  // ... and of the bilinear one, against the full-size scene
    int cubic_closer = 0;      // times at which the composite's came closer
    int times = 0;
};

// Needs the renderer started at the request's size. Draws with the exact light. Returns no
// rows, with error set, when a still cannot be written.
std::vector<UpscaleRow> upscale_run(const UpscaleRequest& request, std::string* error);

// The size and drawn size on a line, then the table, a row a line under a header. Returns
// false if a write failed.
bool upscale_print(const UpscaleRequest& request, const std::vector<UpscaleRow>& rows, std::FILE* out);
