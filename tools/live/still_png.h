// The live view's still as a PNG file (stb_image_write, which builds wherever the view does;
// on Linux written through the tools' output files).
#pragma once

#include <string>

// Writes 8-bit rows of `channels` bytes a pixel, top row first. False with error set when
// the file cannot be written.
bool write_still_png(const std::string& path, const unsigned char* pixels, int width, int height, int channels,
                     std::string* error);
