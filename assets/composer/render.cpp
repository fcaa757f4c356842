#include "assets/composer/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int BLOCK = RENDER_BLOCK;

struct PartMix {
    float gain;
    float pan;
    float reverb;  // send levels
    float delay;
    float duck;    // how far the kick pushes the part down
};

constexpr PartMix MIX[PART_COUNT] = {
    /* kick       */ {0.48f, 0.0f, 0.0f, 0.0f, 0.0f},
    /* boom       */ {0.4f, 0.0f, 0.3f, 0.0f, 0.0f},
    /* snare      */ {0.46f, 0.0f, 0.22f, 0.0f, 0.0f},
    /* clap       */ {0.76f, 0.05f, 0.2f, 0.0f, 0.0f},
    /* closed hat */ {0.66f, 0.25f, 0.04f, 0.0f, 0.0f},
    /* open hat   */ {0.3f, -0.2f, 0.06f, 0.0f, 0.3f},
    /* crash      */ {0.55f, 0.0f, 0.18f, 0.0f, 0.0f},
    /* bass       */ {0.46f, 0.0f, 0.0f, 0.0f, 0.8f},
    /* acid       */ {0.32f, 0.0f, 0.06f, 0.14f, 0.5f},
    /* pad        */ {0.37f, 0.0f, 0.35f, 0.0f, 0.6f},
    /* arp        */ {0.31f, 0.0f, 0.18f, 0.32f, 0.4f},
    /* bell       */ {0.25f, 0.0f, 0.45f, 0.3f, 0.0f},
    /* lead       */ {0.4f, 0.0f, 0.22f, 0.2f, 0.2f},
    /* counter    */ {0.38f, -0.1f, 0.2f, 0.08f, 0.35f},
    /* riser      */ {0.14f, 0.0f, 0.3f, 0.0f, 0.0f},
    /* faller     */ {0.25f, 0.0f, 0.45f, 0.0f, 0.0f},
};

constexpr float MASTER_GAIN = 0.9f;
constexpr float CEILING = 0.8913f;   // -1 dBFS
constexpr int LOOKAHEAD = 88;        // 2 ms
constexpr float REVERB_DUCK = 0.3f;  // the reverb breathes with the kick too

void master_init(Master& m) {
    reverb_init(m.reverb, 2.6f, 5200.0f, 0.025f);
    ping_pong_init(m.echo, 3 * FRAMES_PER_STEP, 0.42f, 3800.0f);  // a dotted eighth
    limiter_init(m.limiter, LOOKAHEAD, CEILING, 0.08f);
    m.low_cut = biquad_highpass(24.0f, 0.7f);         // no rumble, no offset
    m.reverb_low_cut = biquad_highpass(220.0f, 0.7f);  // a clear low end: no bass in the hall
}

// Renders one part's block, playing its notes at their frames.
void render_part(Band& band, Part part, const std::vector<Event>& events, size_t& cursor, int64_t start, int frames,
                 float* left, float* right) {
    int done = 0;
    while (cursor < events.size() && events[cursor].frame < start + frames) {
        const int at = static_cast<int>(events[cursor].frame - start);
        if (at > done) {
            band_render(band, part, left + done, right + done, at - done);
            done = at;
        }
        band_note(band, part, events[cursor].note);
        ++cursor;
    }
    band_render(band, part, left + done, right + done, frames - done);
}

// Adds the part's block to the dry mix and its sends, ducked under the kick. A send
// at zero would add only zeros: it is skipped.
void mix_part(MixBuffers& b, const PartMix& m, PanGains pan, int frames) {
    // Locals, so the compiler need not fear the stores below changing them.
    const float left_gain = m.gain * pan.left, right_gain = m.gain * pan.right;
    const float duck_depth = m.duck, reverb = m.reverb, delay = m.delay;
    const bool to_reverb = reverb != 0.0f, to_delay = delay != 0.0f;
    for (int i = 0; i < frames; ++i) {
        const float duck = 1.0f - duck_depth * b.duck[i];
        const float l = b.part_left[i] * left_gain * duck;
        const float r = b.part_right[i] * right_gain * duck;
        b.dry_left[i] += l;
        b.dry_right[i] += r;
        if (to_reverb) {
            b.reverb_left[i] += l * reverb;
            b.reverb_right[i] += r * reverb;
        }
        if (to_delay) {
            b.delay_left[i] += l * delay;
            b.delay_right[i] += r * delay;
        }
    }
}

// The kick's envelope for ducking: up in 4 ms, back down over 300 ms.
void render_duck(Envelope& env, const std::vector<Event>& kicks, size_t& cursor, int64_t start, int frames,
                 float* out) {
    for (int i = 0; i < frames; ++i) {
        while (cursor < kicks.size() && kicks[cursor].frame == start + i) {
            envelope_start(env, {0.004f, 0.3f, 0.0f, 0.05f});
            ++cursor;
        }
        out[i] = envelope_next(env);
    }
}

float fade_out_gain(int64_t frame) {
    if (frame < FADE_OUT_START) return 1.0f;
    if (frame >= FADE_OUT_END) return 0.0f;
    // Straight down in amplitude, like the picture's fade to black.
    return static_cast<float>(FADE_OUT_END - frame) / static_cast<float>(FADE_OUT_END - FADE_OUT_START);
}

inline int16_t to_pcm(float x) {
    const float scaled = std::floor(x * 32767.0f + 0.5f);
    return static_cast<int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

// Effects, master and output for one block, into the render's pending frames. The limiter
// holds the sound back by its latency, so the frame leaving it is `latency` frames older
// than the block.
void master_block(SoundtrackRender& r, int64_t start, int frames) {
    Master& m = r.master;
    MixBuffers& b = r.buffers;
    // Zeroed only because the compiler cannot see that frames never exceeds BLOCK.
    float hall_left[BLOCK] = {}, hall_right[BLOCK] = {};
    for (int i = 0; i < frames; ++i) {
        hall_left[i] = biquad_step(m.reverb_cut_left, m.reverb_low_cut, b.reverb_left[i]);
        hall_right[i] = biquad_step(m.reverb_cut_right, m.reverb_low_cut, b.reverb_right[i]);
        b.reverb_left[i] = 0.0f;
        b.reverb_right[i] = 0.0f;
    }
    reverb_process(m.reverb, hall_left, hall_right, b.wet_left, b.wet_right, frames);
    for (int i = 0; i < frames; ++i) {
        const float duck = 1.0f - REVERB_DUCK * b.duck[i];
        b.wet_left[i] *= duck;
        b.wet_right[i] *= duck;
    }
    ping_pong_process(m.echo, b.delay_left, b.delay_right, b.wet_left, b.wet_right, frames);

    float left[BLOCK], right[BLOCK];
    for (int i = 0; i < frames; ++i) {
        left[i] = biquad_step(m.low_cut_left, m.low_cut, b.dry_left[i] + b.wet_left[i]) * MASTER_GAIN;
        right[i] = biquad_step(m.low_cut_right, m.low_cut, b.dry_right[i] + b.wet_right[i]) * MASTER_GAIN;
        b.dry_left[i] = b.dry_right[i] = b.wet_left[i] = b.wet_right[i] = 0.0f;
        b.delay_left[i] = b.delay_right[i] = 0.0f;
    }
    limiter_process(m.limiter, left, right, frames);
    const int latency = limiter_latency(m.limiter);
    r.pending_count = r.pending_taken = 0;
    for (int i = 0; i < frames; ++i) {
        const int64_t frame = start + i - latency;
        if (frame < 0 || frame >= SOUNDTRACK_LENGTH) continue;
        const float fade = fade_out_gain(frame);
        r.pending[r.pending_count * 2] = to_pcm(left[i] * fade);
        r.pending[r.pending_count * 2 + 1] = to_pcm(right[i] * fade);
        ++r.pending_count;
    }
}

// Where the mix stops: it runs on for the limiter's latency, so the last frames come out too.
int64_t render_end(const SoundtrackRender& r) { return SOUNDTRACK_LENGTH + limiter_latency(r.master.limiter); }

// Mixes the next block into the pending frames.
void render_block(SoundtrackRender& r) {
    const int64_t start = r.block_start;
    const int64_t end = render_end(r);
    const int frames = static_cast<int>(std::min<int64_t>(BLOCK, end - start));
    MixBuffers& b = r.buffers;
    render_duck(r.duck, r.sequence.events[PART_KICK], r.duck_cursor, start, frames, b.duck);
    band_set_tone(r.band, PART_PAD, tone_at(r.sequence.ramps[PART_PAD], start, 0.0f));
    for (int p = 0; p < PART_COUNT; ++p) {
        if ((r.parts & (1u << p)) == 0) continue;
        const Part part = static_cast<Part>(p);
        const std::vector<Event>& events = r.sequence.events[p];
        size_t& cursor = r.cursors[p];
        const bool note_due = cursor < events.size() && events[cursor].frame < start + frames;
        if (!note_due && !band_sounding(r.band, part)) continue;  // silent: nothing to add
        std::fill_n(b.part_left, frames, 0.0f);
        std::fill_n(b.part_right, frames, 0.0f);
        render_part(r.band, part, events, cursor, start, frames, b.part_left, b.part_right);
        mix_part(b, MIX[p], r.pans[p], frames);
    }
    master_block(r, start, frames);
    r.block_start = start + frames;
}

}  // namespace

void soundtrack_render_begin(SoundtrackRender& r, uint32_t parts) {
    r = SoundtrackRender{};
    r.parts = parts;
    r.sequence = sequence_score(soundtrack_score());
    band_init(r.band);
    master_init(r.master);
    for (int p = 0; p < PART_COUNT; ++p) r.pans[p] = pan_gains(MIX[p].pan);
}

int64_t soundtrack_render_next(SoundtrackRender& r, int16_t* out, int64_t frames) {
    int64_t written = 0;
    while (written < frames) {
        if (r.pending_taken == r.pending_count) {
            if (r.block_start >= render_end(r)) break;
            render_block(r);
            continue;
        }
        const int64_t n = std::min<int64_t>(r.pending_count - r.pending_taken, frames - written);
        std::memcpy(out + written * 2, r.pending + r.pending_taken * 2, static_cast<size_t>(n) * 2 * sizeof(int16_t));
        r.pending_taken += static_cast<int>(n);
        written += n;
    }
    return written;
}

std::vector<int16_t> render_soundtrack(const RenderOptions& options) {
    SoundtrackRender render;
    soundtrack_render_begin(render, options.parts);
    std::vector<int16_t> out(static_cast<size_t>(SOUNDTRACK_LENGTH) * 2);
    constexpr int64_t PIECE = BLOCK * 2048;  // a progress step
    for (int64_t done = 0; done < SOUNDTRACK_LENGTH;) {
        if (options.progress != nullptr) options.progress(done, SOUNDTRACK_LENGTH);
        const int64_t made = soundtrack_render_next(render, out.data() + done * 2, PIECE);
        if (made == 0) break;
        done += made;
    }
    return out;
}
