// The suites' PNG reader: a picture from a file or from bytes in memory, every row read.
#pragma once

#include <string>
#include <vector>

struct PngPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first; empty when the PNG is not a whole picture
};

PngPicture png_read_file(const std::string& path);
PngPicture png_read_bytes(const std::string& bytes);
