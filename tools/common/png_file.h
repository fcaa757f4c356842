// PNG pictures, written through the exporter's output rules (output_file.h).
#pragma once

#include <string>

// Writes 8-bit RGB or RGBA rows, top row first. On failure sets error ("PATH: reason"),
// leaves nothing under path and returns false.
bool write_png(const std::string& path, const unsigned char* pixels, int width, int height,
               int channels, std::string* error);
