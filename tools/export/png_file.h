// PNG and WAV output that never leaves a half-written file under the final name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes 8-bit RGB or RGBA rows, top row first. On failure sets error and returns false.
bool write_png(const std::string& path, const unsigned char* pixels, int width, int height,
               int channels, std::string* error);

// Writes 16-bit stereo PCM as a standard WAV file.
bool write_wav(const std::string& path, const unsigned char* pcm, size_t bytes, uint32_t rate,
               std::string* error);
