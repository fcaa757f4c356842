/*
 * Turns the score's text into hits with a start step, length, velocity and value. Both parsers
 * clear the pattern, then walk the text once, with the pattern's step count serving as the write
 * position: a rest moves it on, a hit is placed at it, and a hold moves it while lengthening the
 * last hit. They share the helpers for holds, hits and the final bar check, and stop at the first
 * error with a message, leaving in the pattern what was read so far.
 */
#include "assets/composer/pattern.h"

#include <cctype>
#include <cstring>

#include "assets/composer/timing.h"

namespace {

constexpr float VELOCITY_NORMAL = 0.8f;
constexpr float VELOCITY_ACCENT = 1.0f;
constexpr float VELOCITY_SOFT = 0.45f;

struct Prefixes {
    bool accent = false, soft = false, slide = false;
};

// Runs last, once the count is final. An empty text fails here too, since zero steps would pass
// the remainder test alone.
bool whole_bars(Pattern* out, std::string* error) {
    if (out->steps == 0 || out->steps % STEPS_PER_BAR != 0) {
        *error = "pattern of " + std::to_string(out->steps) + " steps is not a whole number of bars";
        return false;
    }
    return true;
}

bool hold(Pattern* out, std::string* error) {
    // The last hit must end exactly at the write position. In "x.-" it ends at step 1 while the
    // count is 2, so a hold cannot reach back across a rest.
    if (out->hits.empty() || out->hits.back().step + out->hits.back().steps != out->steps) {
        *error = "'-' with no note to hold at step " + std::to_string(out->steps);
        return false;
    }
    ++out->hits.back().steps;
    ++out->steps;
    return true;
}

void add_hit(Pattern* out, const Prefixes& p, float velocity, int value) {
    Hit h;
    h.step = out->steps++;
    // A prefix overrides the step's own loudness, and accent wins over soft: "?X" comes out soft,
    // "!?x" accented.
    h.velocity = p.accent ? VELOCITY_ACCENT : (p.soft ? VELOCITY_SOFT : velocity);
    // Exact comparison works because the velocity is a plain copy of the constant; 'X' thus counts
    // as accented without a prefix.
    h.accent = h.velocity == VELOCITY_ACCENT;
    h.slide = p.slide;
    h.value = value;
    out->hits.push_back(h);
}

// "C#5" -> 73; -1 if the word is not a note.
int note_number(const std::string& word) {
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') return -1;
    int pitch = letters[word[0] - 'A'];
    size_t i = 1;
    if (word[i] == '#') { ++pitch; ++i; }
    else if (word[i] == 'b') { --pitch; ++i; }
    // Exactly one octave digit must remain, so "C#" and "A10" are refused.
    if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return -1;
    // C#5 gives 1 + 12 * 6 = 73. The lowest result, Cb0, is 11, so no valid note collides with -1.
    return pitch + 12 * (word[i] - '0' + 1);
}

}  // namespace

bool parse_steps(const char* text, Pattern* out, std::string* error) {
    *out = {};
    Prefixes prefixes;
    for (const char* c = text; *c != '\0'; ++c) {
        const char ch = *c;
        // Skips without clearing the prefixes, so "! x" still accents the hit.
        if (ch == ' ' || ch == '|') continue;
        if (ch == '!') { prefixes.accent = true; continue; }
        if (ch == '?') { prefixes.soft = true; continue; }
        if (ch == '~') { prefixes.slide = true; continue; }
        if (ch == '.') {
            ++out->steps;
        } else if (ch == '-') {
            if (!hold(out, error)) return false;
        } else if (ch == 'x') {
            add_hit(out, prefixes, VELOCITY_NORMAL, NO_VALUE);
        } else if (ch == 'X') {
            add_hit(out, prefixes, VELOCITY_ACCENT, NO_VALUE);
        } else if (ch == 'o') {
            add_hit(out, prefixes, VELOCITY_SOFT, NO_VALUE);
        } else if (ch >= '0' && ch <= '9') {
            add_hit(out, prefixes, VELOCITY_NORMAL, ch - '0');
        } else {
            *error = std::string("unknown step '") + ch + "' in \"" + text + "\"";
            return false;
        }
        if (ch == '.' || ch == '-') {
            if (prefixes.accent || prefixes.soft || prefixes.slide) {
                *error = std::string("a prefix before '") + ch + "' in \"" + text + "\"";
                return false;
            }
        }
        // Prefixes apply to one hit only.
        prefixes = {};
    }
    if (prefixes.accent || prefixes.soft || prefixes.slide) {
        *error = std::string("a prefix at the end of \"") + text + "\"";
        return false;
    }
    return whole_bars(out, error);
}

bool parse_melody(const char* text, Pattern* out, std::string* error) {
    *out = {};
    const char* c = text;
    while (*c != '\0') {
        while (*c == ' ' || *c == '|') ++c;
        if (*c == '\0') break;
        const char* end = c;
        while (*end != '\0' && *end != ' ' && *end != '|') ++end;
        std::string word(c, end);
        c = end;
        if (word == ".") {
            ++out->steps;
            continue;
        }
        if (word == "-") {
            if (!hold(out, error)) return false;
            continue;
        }
        Prefixes prefixes;
        size_t at = 0;
        while (at < word.size() && (word[at] == '!' || word[at] == '?' || word[at] == '~')) {
            if (word[at] == '!') prefixes.accent = true;
            if (word[at] == '?') prefixes.soft = true;
            if (word[at] == '~') prefixes.slide = true;
            ++at;
        }
        // A lone prefix or one before "." or "-" also ends up here and fails as an unknown note.
        const int note = note_number(word.substr(at));
        if (note < 0) {
            *error = "unknown note \"" + word + "\"";
            return false;
        }
        add_hit(out, prefixes, VELOCITY_NORMAL, note);
    }
    return whole_bars(out, error);
}
