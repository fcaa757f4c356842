// The block the exporter makes the soundtrack into (soundtrack_made.h uses it).
#pragma once

#include <cstddef>

constexpr size_t SOUNDTRACK_BLOCK_BYTES = 34653256;  // SOUNDTRACK_BYTES, checked where both are seen

// The block behind soundtrack_pcm, for writing.
unsigned char* soundtrack_block();
