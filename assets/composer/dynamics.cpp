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

void limiter_process(Limiter& l, float* left, float* right, int frames) {
    // The running state in locals, which the stores to the buffers cannot change.
    const float quiet_level = l.quiet_level, ceiling = l.ceiling, release_coef = l.release_coef;
    const int span = static_cast<int>(l.min_gain.size());
    const int window = static_cast<int>(l.window.size());
    const int latency = limiter_latency(l);
    float* const min_gain = l.min_gain.data();
    int64_t* const min_frame = l.min_frame.data();
    float* const window_gains = l.window.data();
    float* const delay_left = l.delay_left.data();
    float* const delay_right = l.delay_right.data();
    int history_position = l.history_position, quiet_frames = l.quiet_frames;
    int min_head = l.min_head, min_count = l.min_count;
    int64_t frame = l.frame;
    float held = l.held;
    int settled = l.settled;
    int window_position = l.window_position, delay_position = l.delay_position;
    double window_sum = l.window_sum;
    // At rest: the held gain no longer moved by its release step for a whole window,
    // and the running minimum the single gain 1 of the frame before. Then a frame with
    // no limiting in reach leaves the held gain and the window's sum as they are: of
    // the bookkeeping below only its place in the minimum changes.
    auto at_rest = [&] {
        return min_count == 1 && min_gain[min_head] == 1.0f && settled == window &&
               held + (1.0f - held) * release_coef == held;
    };
    bool resting = at_rest();
    float gain = static_cast<float>(window_sum / window);

    for (int i = 0; i < frames; ++i) {
        const float in_left = left[i], in_right = right[i];
        const int h = history_position;
        l.history_left[h] = l.history_left[h + LIMITER_TAPS] = in_left;
        l.history_right[h] = l.history_right[h + LIMITER_TAPS] = in_right;
        history_position = h + 1 == LIMITER_TAPS ? 0 : h + 1;
        const bool quiet = std::fabs(in_left) <= quiet_level && std::fabs(in_right) <= quiet_level;
        quiet_frames = quiet ? std::min(quiet_frames + 1, LIMITER_TAPS) : 0;
        float needed = 1.0f;  // what a peak at or under the ceiling needs
        if (quiet_frames < LIMITER_TAPS) {
            const float peak =
                larger(larger(std::fabs(in_left), std::fabs(in_right)),
                       larger(between_peak(l, l.history_left + h + 1), between_peak(l, l.history_right + h + 1)));
            if (peak > ceiling) needed = ceiling / peak;
        }

        if (quiet_frames == LIMITER_TAPS && resting) {
            min_frame[min_head] = frame;
        } else {
            // Running minimum over the last `span` frames: expired gains leave the
            // front, gains no smaller than the new one leave the back.
            if (min_count > 0 && min_frame[min_head] <= frame - span) {
                min_head = wrap(min_head + 1, span);
                --min_count;
            }
            while (min_count > 0) {
                const int back = wrap(min_head + min_count - 1, span);
                if (min_gain[back] < needed) break;
                --min_count;
            }
            const int slot = wrap(min_head + min_count, span);
            min_gain[slot] = needed;
            min_frame[slot] = frame;
            ++min_count;
            const float minimum = min_gain[min_head];

            // Instant attack, smooth release.
            const float before = held;
            held += (1.0f - held) * release_coef;
            if (minimum < held) held = minimum;
            settled = held == before ? std::min(settled + 1, window) : 1;

            window_sum += static_cast<double>(held) - window_gains[window_position];
            window_gains[window_position] = held;
            gain = static_cast<float>(window_sum / window);
            resting = at_rest();
        }
        if (++window_position == window) window_position = 0;

        const float delayed_left = delay_left[delay_position];
        const float delayed_right = delay_right[delay_position];
        delay_left[delay_position] = in_left;
        delay_right[delay_position] = in_right;
        if (++delay_position == latency) delay_position = 0;
        ++frame;
        left[i] = delayed_left * gain;
        right[i] = delayed_right * gain;
    }

    l.history_position = history_position;
    l.quiet_frames = quiet_frames;
    l.min_head = min_head;
    l.min_count = min_count;
    l.frame = frame;
    l.held = held;
    l.settled = settled;
    l.window_position = window_position;
    l.delay_position = delay_position;
    l.window_sum = window_sum;
}

void limiter_step(Limiter& l, float in_left, float in_right, float* out_left, float* out_right) {
    *out_left = in_left;
    *out_right = in_right;
    limiter_process(l, out_left, out_right, 1);
}
