/*
 * Adds one short decaying sine burst per beat to a silent stereo buffer, choosing its pitch and
 * loudness from the beat's number.
 */
#include "assets/composer/click_track.h"

#include <cmath>

std::vector<int16_t> render_click_track(uint64_t frames) {
    constexpr uint64_t beat_frames = 18900;  // 44,100 x 60 / 140, exactly
    constexpr uint64_t click_frames = 2205;  // 50 ms
    std::vector<int16_t> pcm(frames * 2, 0);
    for (uint64_t start = 0; start < frames; start += beat_frames) {
        const uint64_t beat = start / beat_frames;
        // Every multiple of 32 is also a multiple of 8, so the longer period is tested first: beat
        // 32 sounds at 2000 Hz, beat 8 at 1500 and beat 9 at 1000.
        const double pitch = beat % 32 == 0 ? 2000.0 : beat % 8 == 0 ? 1500.0 : 1000.0;
        const double level = beat % 8 == 0 ? 0.5 : 0.25;
        for (uint64_t i = 0; i < click_frames && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            const double envelope = std::exp(-t * 80.0);
            const double s = level * envelope * std::sin(2.0 * 3.141592653589793 * pitch * t);
            const auto v = static_cast<int16_t>(std::lround(s * 32767.0));
            pcm[(start + i) * 2] = v;
            pcm[(start + i) * 2 + 1] = v;
        }
    }
    return pcm;
}
