/*
 * Expands each clip's pattern text into timed notes bar by bar, then tidies the list of every
 * part. A clip is checked for length and for overlap with earlier clips of its part before it is
 * placed; placing it appends notes and one tone ramp to that part's lists. Sorting must come next,
 * because slides look at the neighbouring event and ties scan forward by frame. Slides go before
 * ties, so that ties work on the final lengths.
 */
#include "assets/composer/sequencer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/composer/noise.h"
#include "assets/composer/pattern.h"
#include "assets/composer/timing.h"

namespace {

[[noreturn]] void score_error(const std::string& message) {
    std::fprintf(stderr, "score: %s\n", message.c_str());
    std::exit(1);
}

const Chord& chord_at(const Score& score, int bar) {
    for (size_t i = 0; i < score.chord_count; ++i) {
        const ChordClip& c = score.chords[i];
        // The index counts from the chord clip's own start: bar 90 in the clip at bar 80 gives 10
        // % 8 = 2, the third chord. If chord clips overlap, the first listed wins.
        if (bar >= c.bar && bar < c.bar + c.bars) return *c.progression->bars[(bar - c.bar) % 8];
    }
    score_error("no chord at bar " + std::to_string(bar));
}

int pitch_of(const Score& score, PitchMode mode, const Hit& hit, int bar) {
    // Looked up before the mode is considered, so even a drum or melody hit ends the process when
    // its bar has no chord.
    const Chord& chord = chord_at(score, bar);
    switch (mode) {
    case PITCH_SCALE: return scale_note(chord, hit.value == NO_VALUE ? 0 : hit.value);
    case PITCH_CHORD_TONE: {
        const int index = hit.value == NO_VALUE ? 0 : hit.value;
        return chord.tones[index % 4] + 12 * (index / 4);
    }
    case PITCH_MELODY: return hit.value;
    case PITCH_NONE:
    case PITCH_CHORD: break;
    }
    return 60;
}

void place_clip(const Score& score, const Clip& clip, Noise& humanise, Sequence& out) {
    const PartStyle& style = score.styles[clip.part];
    Pattern pattern;
    std::string error;
    const bool parsed = style.pitch == PITCH_MELODY ? parse_melody(clip.pattern, &pattern, &error)
                                                    : parse_steps(clip.pattern, &pattern, &error);
    if (!parsed)
        score_error(std::string(part_names[clip.part]) + " at bar " + std::to_string(clip.bar) + ": " + error);

    const int pattern_bars = pattern.steps / STEPS_PER_BAR;
    const int64_t clip_start = bar_frame(clip.bar);
    const int64_t clip_end = bar_frame(clip.bar + clip.bars);
    const ClipSettings& set = clip.settings;
    const float level_to = set.level_to < 0.0f ? set.level : set.level_to;
    const float tone_to = set.tone_to < 0.0f ? set.tone : set.tone_to;
    out.ramps[clip.part].push_back({clip_start, clip_end, set.tone, tone_to});

    std::vector<Event>& events = out.events[clip.part];
    for (int bar = clip.bar; bar < clip.bar + clip.bars; ++bar) {
        // With offset 4 on an eight-bar hook, the clip's first bar plays the pattern's fifth, and
        // the modulo wraps to the first after the eighth.
        const int first_step = ((bar - clip.bar + set.offset) % pattern_bars) * STEPS_PER_BAR;
        for (const Hit& hit : pattern.hits) {
            if (hit.step < first_step || hit.step >= first_step + STEPS_PER_BAR) continue;
            const int step = hit.step - first_step;
            int64_t frame = bar_frame(bar) + int64_t{step} * FRAMES_PER_STEP;
            if (step % 2 == 1) frame += static_cast<int64_t>(style.swing * FRAMES_PER_STEP);
            if (frame < 0) score_error(std::string(part_names[clip.part]) + " plays before the soundtrack starts");
            // The divisor is not zero because sequence_score refuses clips without bars. Halfway
            // through a clip, a level going from 0.45 to 0.8 scales the hit by 0.625.
            const float at = static_cast<float>(frame - clip_start) / static_cast<float>(clip_end - clip_start);
            // Cut at the clip's end, so a long note does not run into the part's next clip; the
            // gate then shortens what is left.
            const int64_t written = std::min<int64_t>(int64_t{hit.steps} * FRAMES_PER_STEP, clip_end - frame);

            Note note;
            note.velocity = hit.velocity * lerpf(set.level, level_to, at);
            if (style.humanise > 0.0f) note.velocity *= 1.0f - style.humanise * noise_unit(humanise);
            note.tone = lerpf(set.tone, tone_to, at);
            note.length = std::max<int>(1, static_cast<int>(static_cast<float>(written) * style.gate));
            note.accent = hit.accent;
            note.slide = hit.slide;
            if (style.pitch == PITCH_CHORD) {
                for (int tone : chord_at(score, bar).tones) {
                    note.pitch = static_cast<float>(tone + style.transpose + set.transpose);
                    events.push_back({frame, note});
                }
            } else {
                const int pitch = pitch_of(score, style.pitch, hit, bar) + style.transpose + set.transpose;
                note.pitch = static_cast<float>(pitch);
                events.push_back({frame, note});
            }
        }
    }
}

// A note that slides into the next is held until that one starts.
void hold_into_slides(std::vector<Event>& events) {
    for (size_t i = 1; i < events.size(); ++i) {
        // Replaces the gated length, so the earlier note ends on the very frame where the slide
        // begins.
        if (events[i].note.slide) events[i - 1].note.length = static_cast<int>(events[i].frame - events[i - 1].frame);
    }
}

// Struck again where it ends, a note is held on instead: a chord held across bars.
void tie_repeats(std::vector<Event>& events) {
    std::vector<bool> merged(events.size(), false);
    for (size_t i = 0; i < events.size(); ++i) {
        if (merged[i]) continue;
        for (size_t j = i + 1; j < events.size(); ++j) {
            // Computed anew for each candidate because a merge moves it: a pitch struck in three
            // adjoining bars becomes one note three bars long, with the first strike's velocity
            // and tone. This relies on a gate of 1, since a shorter note ends before the next
            // strike.
            const int64_t end = events[i].frame + events[i].note.length;
            if (events[j].frame > end) break;
            if (!merged[j] && events[j].frame == end && events[j].note.pitch == events[i].note.pitch) {
                events[i].note.length += events[j].note.length;
                merged[j] = true;
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (!merged[i]) events[kept++] = events[i];
    events.resize(kept);
}

}  // namespace

Sequence sequence_score(const Score& score) {
    Sequence out;
    Noise humanise{0x4D5A1u};
    for (size_t i = 0; i < score.clip_count; ++i) {
        const Clip& clip = score.clips[i];
        if (clip.bars <= 0) score_error("empty clip at bar " + std::to_string(clip.bar));
        for (size_t j = 0; j < i; ++j) {
            const Clip& other = score.clips[j];
            // Bar ranges are half-open, so a clip over bars 8 to 15 and one starting at 16 may
            // touch.
            if (other.part == clip.part && clip.bar < other.bar + other.bars && other.bar < clip.bar + clip.bars)
                score_error(std::string(part_names[clip.part]) + " clips overlap at bar " + std::to_string(clip.bar));
        }
        place_clip(score, clip, humanise, out);
    }
    for (int p = 0; p < PART_COUNT; ++p) {
        std::vector<Event>& events = out.events[p];
        // Stable, so notes on the same frame, such as a chord's tones, stay in the order they were
        // placed.
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
        hold_into_slides(events);
        if (score.styles[p].ties) tie_repeats(events);
        std::sort(out.ramps[p].begin(), out.ramps[p].end(),
                  [](const ToneRamp& a, const ToneRamp& b) { return a.start < b.start; });
    }
    return out;
}

float tone_at(const std::vector<ToneRamp>& ramps, int64_t frame, float fallback) {
    float tone = fallback;
    for (const ToneRamp& r : ramps) {
        if (r.start > frame) break;
        if (frame < r.end) {
            const float at = static_cast<float>(frame - r.start) / static_cast<float>(r.end - r.start);
            return lerpf(r.from, r.to, at);
        }
        // Held through a gap: the bass ramp that reaches 0.55 at bar 32 keeps that value until its
        // next clip at bar 48.
        tone = r.to;
    }
    return tone;
}
