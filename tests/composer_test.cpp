#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "assets/composer/band.h"
#include "assets/composer/dynamics.h"
#include "assets/composer/filter.h"
#include "assets/composer/harmony.h"
#include "assets/composer/pattern.h"
#include "assets/composer/render.h"
#include "assets/composer/reverb.h"
#include "assets/composer/score.h"
#include "assets/composer/sequencer.h"
#include "assets/composer/synth_math.h"
#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "direction/timeline.h"

namespace {

constexpr double SECTION_SECONDS = 13.7142857;
constexpr double BAR_SECONDS = 1.7142857;
constexpr int64_t FRAMES = 8663314;

// ---- the embedded soundtrack, decoded once per process -------------------------------

struct Track {
    std::vector<float> left, right;  // full scale is 1
};

const Track& embedded() {
    static const Track track = [] {
        Track t;
        const size_t frames = soundtrack_size() / 4;
        t.left.resize(frames);
        t.right.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            const unsigned char* f = soundtrack_pcm + 4 * i;
            t.left[i] = static_cast<int16_t>(f[0] | (f[1] << 8)) / 32768.0f;
            t.right[i] = static_cast<int16_t>(f[2] | (f[3] << 8)) / 32768.0f;
        }
        return t;
    }();
    return track;
}

int64_t frame_at(double seconds) { return std::max<int64_t>(0, std::llround(seconds * 44100.0)); }

// Seconds into the sound for a demo time: the show's clock runs ahead of the sound by
// the demo time of frame 0.
double sound_seconds(double demo_time) { return demo_time - demo_time_from_frames(0); }
double section_start(int section) { return sound_seconds(section * SECTION_SECONDS); }

double rms_db(const Track& t, double from, double to) {
    const int64_t a = frame_at(from), b = std::min<int64_t>(frame_at(to), static_cast<int64_t>(t.left.size()));
    double energy = 0.0;
    for (int64_t i = a; i < b; ++i) energy += double{t.left[i]} * t.left[i] + double{t.right[i]} * t.right[i];
    return 10.0 * std::log10(energy / (2.0 * static_cast<double>(b - a)) + 1e-30);
}

double section_db(const Track& t, int section) { return rms_db(t, section_start(section), section_start(section + 1)); }

TEST(Soundtrack, BarsLieOnTheBeatsAndSectionsOnTheShowsGrid) {
    // Where the show changes its section (demo time n x 13.714 s: cuts, text, the
    // lamp's period), the score's section begins, within 10 ms, on a beat of the file.
    for (int section = 0; section < 15; ++section) {
        const int64_t frame = bar_frame(section * 8);
        EXPECT_EQ(((frame % 18900) + 18900) % 18900, 0);
        const double demo = static_cast<double>(frame) / 44100.0 + demo_time_from_frames(0);
        EXPECT_NEAR(demo, section * SECTION_SECONDS, 0.01) << "section " << section;
    }
}

TEST(Soundtrack, HasTheExactLengthOfStereo16BitFrames) {
    EXPECT_EQ(soundtrack_size(), size_t{34653256});
    EXPECT_EQ(soundtrack_size(), static_cast<size_t>(FRAMES) * 4);
    const Track& t = embedded();
    // Two different channels, not one copied twice.
    size_t differing = 0;
    for (size_t i = 0; i < t.left.size(); ++i) differing += t.left[i] != t.right[i];
    EXPECT_GT(differing, t.left.size() / 2);
}

TEST(Soundtrack, RendersToTheSameBytesAsTheBuild) {
    // The build's composer and this process render separately; equal bytes show the
    // render depends on nothing but the score.
    const std::vector<int16_t> pcm = render_soundtrack();
    ASSERT_EQ(pcm.size(), static_cast<size_t>(FRAMES) * 2);
    std::vector<unsigned char> bytes(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const auto v = static_cast<uint16_t>(pcm[i]);
        bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    ASSERT_EQ(bytes.size(), soundtrack_size());
    EXPECT_EQ(std::memcmp(bytes.data(), soundtrack_pcm, bytes.size()), 0);
}

TEST(Soundtrack, PiecesOfAnySizeJoinIntoTheWholeRender) {
    // The web page plays the render's pieces as they come: joined, they are the embedded
    // bytes, whatever their sizes: single frames, runs within, across and along the mix's
    // blocks, seconds.
    constexpr int64_t SIZES[] = {1, 63, 64, 65, 1, 4410, 127, 44100, 3, 100000};
    SoundtrackRender render;
    soundtrack_render_begin(render);
    std::vector<int16_t> pcm(static_cast<size_t>(FRAMES) * 2 + 2, 0x5555);
    int64_t done = 0;
    for (size_t k = 0;; ++k) {
        const int64_t made = soundtrack_render_next(render, pcm.data() + done * 2, std::min(SIZES[k % std::size(SIZES)], FRAMES + 1 - done));
        if (made == 0) break;
        done += made;
    }
    ASSERT_EQ(done, FRAMES);
    EXPECT_EQ(pcm[static_cast<size_t>(FRAMES) * 2], 0x5555);  // nothing written past the end
    EXPECT_EQ(std::memcmp(pcm.data(), soundtrack_pcm, soundtrack_size()), 0);
}

TEST(Soundtrack, PeakStaysBelowMinus0_3DbfsAndNothingClips) {
    const Track& t = embedded();
    float peak = 0.0f;
    for (size_t i = 0; i < t.left.size(); ++i) peak = std::max({peak, std::fabs(t.left[i]), std::fabs(t.right[i])});
    EXPECT_LT(20.0 * std::log10(peak), -0.3);
    EXPECT_GT(20.0 * std::log10(peak), -6.0) << "the master should use its headroom";

    // Nor does the waveform a converter rebuilds between the samples reach full scale.
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(ebur128_add_frames_short(state, reinterpret_cast<const short*>(soundtrack_pcm), soundtrack_size() / 4),
              EBUR128_SUCCESS);
    for (unsigned channel = 0; channel < 2; ++channel) {
        double true_peak = 0.0;
        ASSERT_EQ(ebur128_true_peak(state, channel, &true_peak), EBUR128_SUCCESS);
        EXPECT_LT(true_peak, 1.0) << "channel " << channel;
    }
    ebur128_destroy(&state);
}

TEST(Soundtrack, IntegratedLoudnessIsBetweenMinus16AndMinus12Lufs) {
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_I);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(ebur128_add_frames_short(state, reinterpret_cast<const short*>(soundtrack_pcm), soundtrack_size() / 4),
              EBUR128_SUCCESS);
    double lufs = 0.0;
    ASSERT_EQ(ebur128_loudness_global(state, &lufs), EBUR128_SUCCESS);
    ebur128_destroy(&state);
    EXPECT_GE(lufs, -16.0);
    EXPECT_LE(lufs, -12.0);
}

TEST(Soundtrack, CarriesNoDcOffset) {
    const Track& t = embedded();
    auto mean = [](const std::vector<float>& v, size_t a, size_t b) {
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) sum += v[i];
        return sum / static_cast<double>(b - a);
    };
    EXPECT_LT(std::fabs(mean(t.left, 0, t.left.size())), 1e-4);
    EXPECT_LT(std::fabs(mean(t.right, 0, t.right.size())), 1e-4);
    for (int s = 0; s < 14; ++s) {
        const auto a = static_cast<size_t>(frame_at(section_start(s)));
        const auto b = static_cast<size_t>(frame_at(section_start(s + 1)));
        EXPECT_LT(std::fabs(mean(t.left, a, b)), 5e-4) << "section " << s;
        EXPECT_LT(std::fabs(mean(t.right, a, b)), 5e-4) << "section " << s;
    }
}

TEST(Soundtrack, IsWideInTheMiddleAndMonoInTheLowEnd) {
    const Track& t = embedded();
    double mid = 0.0, side = 0.0;
    for (size_t i = 0; i < t.left.size(); ++i) {
        const double m = t.left[i] + t.right[i], s = t.left[i] - t.right[i];
        mid += m * m;
        side += s * s;
    }
    const double width = std::sqrt(side / mid);
    EXPECT_GT(width, 0.15);
    EXPECT_LT(width, 0.7);

    // Below ~100 Hz both channels carry the same signal.
    const BiquadCoefs low = biquad_lowpass(100.0f, 0.7f);
    Biquad fl, fl2, fr, fr2;
    double ll = 0.0, rr = 0.0, lr = 0.0;
    for (size_t i = 0; i < t.left.size(); ++i) {
        const double l = biquad_step(fl2, low, biquad_step(fl, low, t.left[i]));
        const double r = biquad_step(fr2, low, biquad_step(fr, low, t.right[i]));
        ll += l * l;
        rr += r * r;
        lr += l * r;
    }
    EXPECT_GT(lr / std::sqrt(ll * rr), 0.95);
}

TEST(Soundtrack, OpeningSecondIsFarQuieterThanSectionTwo) {
    const Track& t = embedded();
    EXPECT_LT(rms_db(t, 0.0, 1.0), section_db(t, 2) - 15.0);
}

TEST(Soundtrack, SectionsEightAndNineAreQuietBetweenLouderNeighbours) {
    const Track& t = embedded();
    const double loud = std::min(section_db(t, 7), section_db(t, 10));
    EXPECT_LT(section_db(t, 8), loud - 6.0);
    EXPECT_LT(section_db(t, 9), loud - 6.0);
    // The drops after them are full again.
    EXPECT_GT(section_db(t, 10), section_db(t, 9) + 6.0);
}

TEST(Soundtrack, FinaleIsTheFullestPartAndHasFadedBy195Seconds) {
    const Track& t = embedded();
    const double finale = rms_db(t, section_start(13), 185.5);  // until the fade-out starts
    for (int s = 1; s < 13; ++s) EXPECT_GT(finale, section_db(t, s) - 1.0) << "section " << s;
    EXPECT_GT(finale, section_db(t, 12) + 0.5);
    // The fade-out falls steadily and ends in silence.
    double previous = finale;
    for (double at = 186.0; at < 194.0; at += 2.0) {
        const double level = rms_db(t, at, at + 1.0);
        EXPECT_LT(level, previous) << at;
        previous = level;
    }
    float tail = 0.0f;
    for (size_t i = static_cast<size_t>(frame_at(195.0)); i < t.left.size(); ++i)
        tail = std::max({tail, std::fabs(t.left[i]), std::fabs(t.right[i])});
    EXPECT_EQ(tail, 0.0f);
}

// Energy above a few kilohertz (a crash, an open accent) in the first 150 ms of a beat.
double bright_energy_after(const Track& t, int64_t a) {
    const int64_t b = a + frame_at(0.15);
    double e = 0.0;
    float pl = t.left[a - 1], pr = t.right[a - 1];
    for (int64_t i = a; i < b; ++i) {
        const float dl = t.left[i] - pl, dr = t.right[i] - pr;  // a first difference tilts towards the highs
        pl = t.left[i];
        pr = t.right[i];
        e += double{dl} * dl + double{dr} * dr;
    }
    return e;
}

TEST(Soundtrack, EveryEightBeatPeriodOfTheDrumSectionsStartsWithAnAccent) {
    const Track& t = embedded();
    // Sections with full drums, up to the fade-out; the accents of the quiet ones are
    // low booms.
    for (int section : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13}) {
        for (int period = 0; period < 4; ++period) {
            const int64_t first = bar_frame(section * 8 + period * 2);
            if (first + 8 * 18900 > FADE_OUT_START) continue;
            double others = 0.0;
            for (int beat = 1; beat < 8; ++beat)
                others = std::max(others, bright_energy_after(t, first + beat * 18900));
            EXPECT_GT(bright_energy_after(t, first), 2.0 * others) << "section " << section << " period " << period;
        }
    }
}

TEST(Soundtrack, KickOnsetsFallWithin5MsOfTheBeatGrid) {
    RenderOptions kick_only;
    kick_only.parts = 1u << PART_KICK;
    const std::vector<int16_t> pcm = render_soundtrack(kick_only);
    const size_t expected = sequence_score(soundtrack_score()).events[PART_KICK].size();

    // An onset: the level crosses 1% of full scale after at least 5 ms below 0.25%.
    constexpr int threshold = 328, quiet = 82, quiet_frames = 220;
    std::vector<int64_t> onsets;
    bool armed = true;
    int64_t quiet_run = 0;
    for (int64_t i = 0; i < FRAMES; ++i) {
        const int level = std::max(std::abs(pcm[2 * i]), std::abs(pcm[2 * i + 1]));
        quiet_run = level < quiet ? quiet_run + 1 : 0;
        if (quiet_run >= quiet_frames) armed = true;
        if (armed && level >= threshold) {
            onsets.push_back(i);
            armed = false;
        }
    }
    EXPECT_EQ(onsets.size(), expected);
    int64_t total = 0;
    for (int64_t onset : onsets) {
        const int64_t beat = (onset + 18900 / 2) / 18900;
        const int64_t off = std::llabs(onset - beat * 18900);
        EXPECT_LE(off, 220) << "onset at frame " << onset;
        total += off;
    }
    // The body starts on the beat itself: on average well under a millisecond late,
    // whatever the master's look-ahead.
    EXPECT_LT(total, 44 * static_cast<int64_t>(onsets.size()));
}

TEST(Soundtrack, EveryCutOfThePictureIsAChangeInTheMusic) {
    // Where the scene or its time jumps, some part of the score starts or stops.
    const Score& score = soundtrack_score();
    Scene scene = scene_index_for_time(0.42f);
    float offset = scene_time_offset(0.42f);
    int cuts = 0;
    for (int ms = 421; ms <= 196000; ++ms) {
        const float t = ms * 0.001f;
        if (scene_index_for_time(t) == scene && scene_time_offset(t) == offset) continue;
        scene = scene_index_for_time(t);
        offset = scene_time_offset(t);
        ++cuts;
        const int bar = static_cast<int>(std::lround(t / BAR_SECONDS));
        bool changes = false;
        for (size_t i = 0; i < score.clip_count; ++i)
            changes = changes || score.clips[i].bar == bar || score.clips[i].bar + score.clips[i].bars == bar;
        EXPECT_TRUE(changes) << "cut at " << t << " s, bar " << bar;
    }
    EXPECT_GE(cuts, 12);
}

// ---- instruments -------------------------------------------------------------------

struct NoteCase {
    Part part;
    float pitch;
};

constexpr NoteCase NOTE_CASES[] = {
    {PART_KICK, 36.0f},  {PART_BOOM, 36.0f},  {PART_SNARE, 60.0f},  {PART_CLAP, 60.0f},
    {PART_CLOSED_HAT, 60.0f}, {PART_OPEN_HAT, 60.0f}, {PART_CRASH, 60.0f}, {PART_BASS, 33.0f},
    {PART_ACID, 45.0f},  {PART_PAD, 64.0f},   {PART_ARP, 76.0f},    {PART_BELL, 76.0f},
    {PART_LEAD, 81.0f},  {PART_COUNTER, 69.0f}, {PART_RISER, 60.0f}, {PART_FALLER, 60.0f},
};

std::vector<float> play(Band& band, Part part, int frames) {
    std::vector<float> left(static_cast<size_t>(frames), 0.0f), right(static_cast<size_t>(frames), 0.0f);
    band_render(band, part, left.data(), right.data(), frames);
    std::vector<float> mono(left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = std::fabs(left[i]) > std::fabs(right[i]) ? left[i] : right[i];
    return mono;
}

TEST(Instruments, NotesStartAndEndWithoutClicks) {
    for (const NoteCase& c : NOTE_CASES) {
        SCOPED_TRACE(part_names[c.part]);
        Band band;
        band_init(band);
        Note note;
        note.pitch = c.pitch;
        note.velocity = 1.0f;
        note.tone = 0.7f;
        note.length = 22050;
        band_note(band, c.part, note);
        const std::vector<float> x = play(band, c.part, 6 * 44100);
        float peak = 0.0f;
        for (float v : x) peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 0.01f);
        // From silence the first frame is a small step, not the full level.
        EXPECT_LT(std::fabs(x[0]), 0.1f * peak);
        // The note ends: silence after it, and a fade into that silence.
        size_t last = x.size();
        while (last > 0 && x[last - 1] == 0.0f) --last;
        ASSERT_LT(last, x.size() - 44100) << "still sounding after 5 s";
        float end = 0.0f;
        for (size_t i = last > 10 ? last - 10 : 0; i < last; ++i) end = std::max(end, std::fabs(x[i]));
        EXPECT_LT(end, 0.05f * peak);
    }
}

TEST(Instruments, StrikingASoundingVoiceAgainDoesNotJump) {
    // Mono voices and one-shots hit again while they sound: the waveform must not step.
    for (const NoteCase& c : NOTE_CASES) {
        if (c.part == PART_RISER || c.part == PART_FALLER) continue;  // sweeps never overlap
        SCOPED_TRACE(part_names[c.part]);
        Band band;
        band_init(band);
        Note note;
        note.pitch = c.pitch;
        note.length = 4000;
        band_note(band, c.part, note);
        std::vector<float> x = play(band, c.part, 3000);
        note.pitch = c.pitch + 5.0f;
        band_note(band, c.part, note);
        const std::vector<float> after = play(band, c.part, 3000);
        x.insert(x.end(), after.begin(), after.end());
        float steady = 0.0f, at_retrigger = 0.0f;
        for (size_t i = 1; i < x.size(); ++i) {
            const float step = std::fabs(x[i] - x[i - 1]);
            if (i >= 2990 && i < 3010) at_retrigger = std::max(at_retrigger, step);
            else steady = std::max(steady, step);
        }
        EXPECT_LE(at_retrigger, 1.5f * steady);
    }
}

// ---- building blocks ---------------------------------------------------------------

TEST(SynthMath, ApproximationsMatchTheMathsLibrary) {
    for (double x = -3.0; x <= 3.0; x += 0.0013) {
        EXPECT_NEAR(sin_turns(x), std::sin(2.0 * PI * x), 1e-9) << x;
        EXPECT_NEAR(sine_turns(static_cast<float>(x)), std::sin(2.0 * PI * static_cast<float>(x)), 4e-7) << x;
        EXPECT_NEAR(exp2_approx(x * 10.0) / std::exp2(x * 10.0), 1.0, 1e-8) << x;
    }
    for (double x = -0.2; x <= 0.2; x += 0.001) {
        const double expected = std::tan(2.0 * PI * x);
        EXPECT_NEAR(tan_turns(x), expected, 1e-8 * (1.0 + std::fabs(expected))) << x;
    }
    EXPECT_EQ(note_hz(69.0f), 440.0f);
    EXPECT_NEAR(note_hz(57.0f), 220.0f, 1e-4f);
    EXPECT_NEAR(note_hz(60.0f), 261.6256f, 1e-3f);
    EXPECT_EQ(soft_clip(0.0f), 0.0f);
    EXPECT_EQ(soft_clip(3.0f), 1.0f);
    EXPECT_EQ(soft_clip(-7.0f), -1.0f);
    EXPECT_NEAR(soft_clip(0.1f), 0.1f, 1e-3f);
}

// RMS gain of a filter for a sine, after it settles.
template <typename Step>
double sine_gain(float hz, Step step) {
    double in = 0.0, out = 0.0;
    for (int i = 0; i < 44100; ++i) {
        const float x = static_cast<float>(sin_turns(hz * i / 44100.0));
        const float y = step(x);
        if (i >= 22050) {
            in += double{x} * x;
            out += double{y} * y;
        }
    }
    return 10.0 * std::log10(out / in);
}

TEST(Filters, PassAndStopWhereTheyShould) {
    // Cutoffs at 1 kHz: second-order filters are 3 dB down there and fall 12 dB an octave
    // beyond it; the one-pole is 3 dB down at its cutoff.
    enum Kind { SVF_LOWPASS, BIQUAD_HIGHPASS, ONE_POLE_LOWPASS };
    struct Case {
        Kind kind;
        float hz;
        double low_db, high_db;
    };
    const Case cases[] = {
        {SVF_LOWPASS, 100.0f, -0.3, 0.3},         {SVF_LOWPASS, 1000.0f, -3.5, -2.5},
        {SVF_LOWPASS, 8000.0f, -40.0, -30.0},     {BIQUAD_HIGHPASS, 125.0f, -40.0, -30.0},
        {BIQUAD_HIGHPASS, 1000.0f, -3.5, -2.5},   {BIQUAD_HIGHPASS, 10000.0f, -0.3, 0.3},
        {ONE_POLE_LOWPASS, 1000.0f, -3.3, -2.7},
    };
    const SvfCoefs svf_1k = svf_coefs(1000.0f, 0.7071f);
    const BiquadCoefs highpass_1k = biquad_highpass(1000.0f, 0.7071f);
    const float one_pole_1k = one_pole_coef(1000.0f);
    for (const Case& c : cases) {
        Svf svf;
        Biquad biquad;
        OnePole pole;
        const double g = sine_gain(c.hz, [&](float x) {
            switch (c.kind) {
            case SVF_LOWPASS: return svf_step(svf, svf_1k, x).low;
            case BIQUAD_HIGHPASS: return biquad_step(biquad, highpass_1k, x);
            case ONE_POLE_LOWPASS: return one_pole_lowpass(pole, x, one_pole_1k);
            }
            return 0.0f;
        });
        EXPECT_GE(g, c.low_db) << c.kind << " at " << c.hz << " Hz";
        EXPECT_LE(g, c.high_db) << c.kind << " at " << c.hz << " Hz";
    }
}

TEST(Limiter, HoldsTheCeilingBetweenSamplesAndDelaysByItsLatency) {
    Limiter limiter;
    limiter_init(limiter, 88, 0.5f, 0.05f);
    const int latency = limiter_latency(limiter);
    std::vector<float> in(44100), out(in.size() + latency), right(out.size());
    Noise noise{42u};
    for (size_t i = 0; i < out.size(); ++i) {
        // Quiet, then loud with sudden single-frame spikes.
        const bool loud = i >= 10000;
        if (i < in.size())
            in[i] = (loud ? 1.5f : 0.3f) * static_cast<float>(sin_turns(i * 0.013)) +
                    ((loud && i % 5000 == 4321) ? 2.0f : 0.0f);
        limiter_step(limiter, i < in.size() ? in[i] : 0.0f, noise_next(noise) * 0.1f, &out[i], &right[i]);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) peak = std::max({peak, std::fabs(out[i]), std::fabs(right[i])});
    EXPECT_LE(peak, 0.5f + 1e-6f);
    EXPECT_GT(peak, 0.45f);
    // Below the ceiling the signal passes unchanged, `latency` frames late.
    for (size_t i = 200; i < 9000; ++i) ASSERT_FLOAT_EQ(out[i + latency], in[i]) << i;

    // A quarter of the sample rate, 45 degrees off: every sample is at 0.707 of the wave's
    // crest, which lies between them. The crest has to come under the ceiling.
    limiter_init(limiter, 88, 0.8f, 0.05f);
    float sample_peak = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        const float x = static_cast<float>(sin_turns(i / 4.0 + 0.125));
        float l, r;
        limiter_step(limiter, x, x, &l, &r);
        if (i > 1000) sample_peak = std::max(sample_peak, std::fabs(l));
    }
    EXPECT_LT(sample_peak, 0.8f * 0.7072f * 1.01f);
    EXPECT_GT(sample_peak, 0.8f * 0.7072f * 0.97f);
}

TEST(Reverb, TailDecaysAndEnds) {
    Reverb reverb;
    reverb_init(reverb, 2.0f, 6000.0f, 0.02f);
    const int frames = 5 * 44100;
    std::vector<float> in_l(frames, 0.0f), in_r(frames, 0.0f), out_l(frames, 0.0f), out_r(frames, 0.0f);
    in_l[0] = 1.0f;
    in_r[0] = 1.0f;
    reverb_process(reverb, in_l.data(), in_r.data(), out_l.data(), out_r.data(), frames);
    auto energy = [&](double from, double to) {
        double e = 0.0;
        for (int64_t i = frame_at(from); i < frame_at(to); ++i)
            e += double{out_l[i]} * out_l[i] + double{out_r[i]} * out_r[i];
        return 10.0 * std::log10(e + 1e-30);
    };
    EXPECT_EQ(out_l[100], 0.0f) << "the pre-delay holds the sound back";
    // 2 s to -60 dB: about -30 dB a second, a little faster in the highs.
    const double drop = energy(0.2, 0.4) - energy(1.2, 1.4);
    EXPECT_GT(drop, 25.0);
    EXPECT_LT(drop, 45.0);
    // Both sides carry it, differently.
    double corr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < frames; ++i) {
        corr += double{out_l[i]} * out_r[i];
        ll += double{out_l[i]} * out_l[i];
        rr += double{out_r[i]} * out_r[i];
    }
    EXPECT_LT(std::fabs(corr / std::sqrt(ll * rr)), 0.5);
}

// ---- notation and harmony ------------------------------------------------------------

TEST(Notation, StepPatterns) {
    Pattern p;
    std::string error;
    ASSERT_TRUE(parse_steps("x-.. !0~4- ?x... | oX...", &p, &error)) << error;
    EXPECT_EQ(p.steps, 16);
    ASSERT_EQ(p.hits.size(), 6u);
    EXPECT_EQ(p.hits[0].step, 0);
    EXPECT_EQ(p.hits[0].steps, 2);
    EXPECT_EQ(p.hits[1].value, 0);
    EXPECT_EQ(p.hits[1].velocity, 1.0f);
    EXPECT_TRUE(p.hits[1].accent);
    EXPECT_FALSE(p.hits[0].accent);
    EXPECT_EQ(p.hits[2].value, 4);
    EXPECT_TRUE(p.hits[2].slide);
    EXPECT_EQ(p.hits[2].steps, 2);
    EXPECT_EQ(p.hits[3].step, 7);
    EXPECT_LT(p.hits[3].velocity, 0.5f);
    EXPECT_EQ(p.hits[4].value, NO_VALUE);
    EXPECT_EQ(p.hits[5].step, 12);
    EXPECT_TRUE(p.hits[5].accent);

    const char* bad[] = {
        "x...",              // not a whole bar
        "-x..............",  // a hold with nothing to hold
        "x......y........",  // no such step
        "x...............!", // a prefix with no hit after it
        "x...!...........",  // a prefix on a rest
    };
    for (const char* text : bad) EXPECT_FALSE(parse_steps(text, &p, &error)) << text;
}

TEST(Notation, Melodies) {
    Pattern p;
    std::string error;
    ASSERT_TRUE(parse_melody("A4 - ~C#5 . Bb3 - - - | !G5 . . . C0 . . .", &p, &error)) << error;
    ASSERT_EQ(p.hits.size(), 5u);
    EXPECT_EQ(p.hits[0].value, 69);
    EXPECT_EQ(p.hits[0].steps, 2);
    EXPECT_EQ(p.hits[1].value, 73);
    EXPECT_TRUE(p.hits[1].slide);
    EXPECT_EQ(p.hits[2].value, 58);
    EXPECT_EQ(p.hits[3].value, 79);
    EXPECT_EQ(p.hits[3].velocity, 1.0f);
    EXPECT_EQ(p.hits[4].value, 12);
    const char* bad[] = {
        "A4 - - -",                          // not a whole bar
        "H4 - - - - - - - - - - - - - - -",  // no such note
        "- A4 - - - - - - - - - - - - - -",  // a hold with nothing to hold
        "A - - - - - - - - - - - - - - -",   // no octave
    };
    for (const char* text : bad) EXPECT_FALSE(parse_melody(text, &p, &error)) << text;
}

TEST(Harmony, ScaleStepsStayInTheKey) {
    EXPECT_EQ(scale_note(CHORD_AM, 0), 33);  // A1
    EXPECT_EQ(scale_note(CHORD_AM, 2), 36);  // C2
    EXPECT_EQ(scale_note(CHORD_AM, 7), 45);  // A2
    EXPECT_EQ(scale_note(CHORD_F, 2), 33);   // F1 -> A1
    EXPECT_EQ(scale_note(CHORD_G, 2), 35);   // G1 -> B1
    EXPECT_EQ(scale_note(CHORD_EM, 2), 31);  // E1 -> G1
    EXPECT_EQ(scale_note(CHORD_E, 2), 32);   // E1 -> G#1 over the major chord
}

TEST(Score, TiesHoldChordsAcrossBarsAndSlidesHoldIntoTheNextNote) {
    const Sequence seq = sequence_score(soundtrack_score());
    // The pad strikes each chord once and holds it until the chord changes.
    for (size_t i = 1; i < seq.events[PART_PAD].size(); ++i) {
        const Event& a = seq.events[PART_PAD][i - 1];
        for (size_t j = i; j < seq.events[PART_PAD].size(); ++j) {
            const Event& b = seq.events[PART_PAD][j];
            if (b.frame > a.frame + a.note.length) break;
            EXPECT_FALSE(b.frame == a.frame + a.note.length && b.note.pitch == a.note.pitch) << a.frame;
        }
    }
    for (Part part : {PART_ACID, PART_LEAD, PART_COUNTER}) {
        const std::vector<Event>& e = seq.events[part];
        int slides = 0;
        for (size_t i = 1; i < e.size(); ++i) {
            if (!e[i].note.slide) continue;
            ++slides;
            EXPECT_EQ(e[i - 1].frame + e[i - 1].note.length, e[i].frame) << part_names[part] << " " << e[i].frame;
        }
        EXPECT_GT(slides, 0) << part_names[part];
    }
}

}  // namespace
