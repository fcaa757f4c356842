// WAV sound files, written through the exporter's output rules (output_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes 16-bit stereo PCM as a standard WAV file. On failure sets error ("PATH: reason"),
// leaves nothing under path and returns false.
bool write_wav(const std::string& path, const unsigned char* pcm, size_t bytes, uint32_t rate,
               std::string* error);
