// WAV sound files, written through the exporter's output rules (output_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/common/output_file.h"

// Writes 16-bit stereo PCM as a standard WAV file into an opened output and commits it.
// On failure sets error ("PATH: reason"), leaves nothing under the name and returns false.
bool write_wav(OutputFile* out, const unsigned char* pcm, size_t bytes, uint32_t rate, std::string* error);
