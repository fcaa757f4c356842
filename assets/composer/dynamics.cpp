#include "assets/composer/dynamics.h"

#include <algorithm>
#include <cmath>

#include "assets/composer/synth_math.h"

namespace {

// Windowed sinc (Lanczos, four lobes) at x samples from the centre.
double lanczos(double x) {
    if (x == 0.0) return 1.0;
    if (x <= -4.0 || x >= 4.0) return 0.0;
    const double sinc = sin_turns(x / 2.0) / (PI * x);
    const double window = sin_turns(x / 8.0) / (PI * x / 4.0);
    return sinc * window;
}

// std::fmax without the library call: the larger, and a NaN only if both are.
inline float larger(float a, float b) { return (a < b || a != a) ? b : a; }

// The peak magnitude between the two middle samples of the history (oldest first).
float between_peak(const Limiter& l, const float* history) {
    float v[LIMITER_LANES] = {};
    for (int j = 0; j < LIMITER_TAPS; ++j)
        for (int p = 0; p < LIMITER_LANES; ++p) v[p] += l.kernel[j][p] * history[j];
    float peak = 0.0f;
    for (int p = 0; p < LIMITER_PHASES; ++p) peak = larger(peak, std::fabs(v[p]));
    return peak;
}

// Index arithmetic on the running minimum's ring of `span` slots, without a division.
inline int wrap(int i, int span) { return i >= span ? i - span : i; }

}  // namespace

void limiter_init(Limiter& l, int lookahead, float ceiling, float release_seconds) {
    l = {};
    l.lookahead = lookahead;
    l.ceiling = ceiling;
    l.release_coef = 1.0f - decay_coef(release_seconds);
    for (int p = 0; p < LIMITER_PHASES; ++p) {
        // Points at 1/4, 2/4 and 3/4 of the way from history[3] to history[4].
        const double t = (p + 1) / 4.0;
        double sum = 0.0, k[LIMITER_TAPS];
        for (int j = 0; j < LIMITER_TAPS; ++j) sum += k[j] = lanczos(t - (j - 3));
        for (int j = 0; j < LIMITER_TAPS; ++j) l.kernel[j][p] = static_cast<float>(k[j] / sum);
    }
    // An interpolated point is at most the sum of its kernel's magnitudes times the
    // largest sample, plus rounding far below the 0.1% kept in hand.
    double gain_bound = 0.0;
    for (int p = 0; p < LIMITER_PHASES; ++p) {
        double sum = 0.0;
        for (int j = 0; j < LIMITER_TAPS; ++j) sum += std::fabs(l.kernel[j][p]);
        gain_bound = std::max(gain_bound, sum);
    }
    l.quiet_level = static_cast<float>(ceiling / (gain_bound * 1.001));
    // A peak between two samples is known LIMITER_TAPS / 2 frames after the first of
    // them: the signal waits that much longer than the look-ahead, and the running
    // minimum reaches that much further back.
    const size_t span = static_cast<size_t>(lookahead + LIMITER_TAPS / 2) + 1;
    l.delay_left.assign(static_cast<size_t>(limiter_latency(l)), 0.0f);
    l.delay_right.assign(static_cast<size_t>(limiter_latency(l)), 0.0f);
    l.min_gain.assign(span, 1.0f);
    l.min_frame.assign(span, 0);
    l.window.assign(static_cast<size_t>(lookahead) + 1, 1.0f);
    l.window_sum = static_cast<double>(lookahead + 1);
}

void limiter_step(Limiter& l, float in_left, float in_right, float* out_left, float* out_right) {
    const int h = l.history_position;
    l.history_left[h] = l.history_left[h + LIMITER_TAPS] = in_left;
    l.history_right[h] = l.history_right[h + LIMITER_TAPS] = in_right;
    l.history_position = h + 1 == LIMITER_TAPS ? 0 : h + 1;
    const float* oldest_left = l.history_left + h + 1;
    const float* oldest_right = l.history_right + h + 1;
    const bool quiet = std::fabs(in_left) <= l.quiet_level && std::fabs(in_right) <= l.quiet_level;
    l.quiet_frames = quiet ? std::min(l.quiet_frames + 1, LIMITER_TAPS) : 0;
    float needed = 1.0f;  // what a peak at or under the ceiling needs
    if (l.quiet_frames < LIMITER_TAPS) {
        const float peak = larger(larger(std::fabs(in_left), std::fabs(in_right)),
                                  larger(between_peak(l, oldest_left), between_peak(l, oldest_right)));
        if (peak > l.ceiling) needed = l.ceiling / peak;
    }

    // Running minimum over the last `span` frames: expired gains leave the front,
    // gains no smaller than the new one leave the back.
    const int span = static_cast<int>(l.min_gain.size());
    if (l.min_count > 0 && l.min_frame[l.min_head] <= l.frame - span) {
        l.min_head = wrap(l.min_head + 1, span);
        --l.min_count;
    }
    while (l.min_count > 0) {
        const int back = wrap(l.min_head + l.min_count - 1, span);
        if (l.min_gain[back] < needed) break;
        --l.min_count;
    }
    const int slot = wrap(l.min_head + l.min_count, span);
    l.min_gain[slot] = needed;
    l.min_frame[slot] = l.frame;
    ++l.min_count;
    const float minimum = l.min_gain[l.min_head];

    // Instant attack, smooth release.
    l.held += (1.0f - l.held) * l.release_coef;
    if (minimum < l.held) l.held = minimum;

    const int window = static_cast<int>(l.window.size());
    l.window_sum += static_cast<double>(l.held) - l.window[l.window_position];
    l.window[l.window_position] = l.held;
    if (++l.window_position == window) l.window_position = 0;
    const float gain = static_cast<float>(l.window_sum / window);

    const int latency = limiter_latency(l);
    const float delayed_left = l.delay_left[l.delay_position];
    const float delayed_right = l.delay_right[l.delay_position];
    l.delay_left[l.delay_position] = in_left;
    l.delay_right[l.delay_position] = in_right;
    if (++l.delay_position == latency) l.delay_position = 0;
    ++l.frame;
    *out_left = delayed_left * gain;
    *out_right = delayed_right * gain;
}
