// White noise from a 32-bit xorshift generator: every voice owns its own seed, so the
// noise is the same on every render.
#pragma once

#include <cstdint>

struct Noise {
    uint32_t state = 0x9E3779B9u;
};

inline uint32_t noise_bits(Noise& n) {
    uint32_t s = n.state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    n.state = s;
    return s;
}

// Uniform in [-1, 1).
inline float noise_next(Noise& n) {
    return static_cast<float>(static_cast<int32_t>(noise_bits(n))) * (1.0f / 2147483648.0f);
}

// Uniform in [0, 1), for deterministic variation of the score.
inline float noise_unit(Noise& n) { return static_cast<float>(noise_bits(n) >> 8) * (1.0f / 16777216.0f); }
