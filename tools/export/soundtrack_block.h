// The block the exporter makes the soundtrack into (soundtrack_made.h uses it).
#pragma once

#include <cstddef>

#include "assets/soundtrack_grid.h"

// SOUNDTRACK_BYTES, which audio/soundtrack.h declares beside the const bytes this block
// stands in for (checked where both are seen).
constexpr size_t SOUNDTRACK_BLOCK_BYTES = static_cast<size_t>(SOUNDTRACK_LENGTH) * 4;

// The block behind soundtrack_pcm, for writing.
unsigned char* soundtrack_block();
