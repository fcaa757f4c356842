/*
 * Gathers sixteen parts behind one set of calls, so that a caller can start notes, render and test
 * for sound by part number alone. Presets let one instrument type serve two parts, such as kick
 * and boom or bass and acid, each with separate state inside the Band. band_init must set up that
 * state before notes or rendering use it. The parts are independent except for the hats, where a
 * closed note also acts on the open one. The four switches have to stay in step when a part is
 * added.
 */
#include "assets/composer/band.h"

// The array is sized by PART_COUNT: too many names fail to compile, while too few leave null
// pointers at the end. The names follow the order in which the switches below list the parts.
const char* const part_names[PART_COUNT] = {
    "kick", "boom", "snare", "clap", "closed_hat", "open_hat", "crash", "bass",
    "acid", "pad",  "arp",   "bell", "lead",       "counter",  "riser", "faller",
};

namespace {

// Designated initialisers have to follow the field order of the struct, and a field left out is
// value-initialised or takes its default without any error.
constexpr KickPreset KICK = {.start_hz = 190.0f, .end_hz = 50.0f, .sweep_seconds = 0.032f,
                              .attack = 0.0004f, .decay = 0.42f, .click = 0.5f, .drive = 2.6f};
// Set against KICK, the sweep starts and ends lower (110 to 41 Hz instead of 190 to 50), takes
// nearly three times as long, and the decay is 1.9 instead of 0.42. click is 0 here.
constexpr KickPreset BOOM = {.start_hz = 110.0f, .end_hz = 41.0f, .sweep_seconds = 0.09f,
                              .attack = 0.004f, .decay = 1.9f, .click = 0.0f, .drive = 1.6f};

constexpr HatPreset CLOSED_HAT = {.decay = 0.07f, .highpass_hz = 7500.0f, .noise_mix = 0.45f};
// The decay is about seven times that of the closed hat, 0.5 against 0.07, which is why an open
// note can still be sounding when the next closed one arrives.
constexpr HatPreset OPEN_HAT = {.decay = 0.5f, .highpass_hz = 6500.0f, .noise_mix = 0.35f};

constexpr BassPreset BASS = {
    .saw = 0.8f, .pulse = 0.35f, .sub = 0.55f,
    .cutoff_hz = 110.0f, .tone_octaves = 3.0f, .envelope_octaves = 2.2f, .resonance = 0.9f,
    .drive = 1.8f, .glide_seconds = 0.03f,
    .amp = {0.002f, 0.25f, 0.75f, 0.04f}, .filter = {0.001f, 0.16f, 0.0f, 0.05f}};
// Shares its type with BASS, so a change to the bass code affects both. The clearest differences
// are resonance, 5.5 against 0.9, and drive, 2.8 against 1.8.
constexpr BassPreset ACID = {
    .saw = 0.75f, .pulse = 0.3f, .sub = 0.3f,
    .cutoff_hz = 140.0f, .tone_octaves = 2.6f, .envelope_octaves = 3.2f, .resonance = 5.5f,
    .drive = 2.8f, .glide_seconds = 0.035f,
    .amp = {0.002f, 0.3f, 0.6f, 0.03f}, .filter = {0.001f, 0.22f, 0.0f, 0.05f}};

constexpr PluckPreset ARP = {
    .saw = 0.7f, .pulse = 0.45f, .sine = 0.0f,
    .cutoff_hz = 300.0f, .tone_octaves = 3.0f, .envelope_octaves = 2.8f, .resonance = 1.1f, .spread = 0.45f,
    .amp = {0.0015f, 0.42f, 0.0f, 0.09f}, .filter = {0.001f, 0.2f, 0.0f, 0.1f}};
// Mostly sine where ARP has none, with a first decay figure of 1.6 against 0.42, so its voices
// overlap far more when notes come quickly.
constexpr PluckPreset BELL = {
    .saw = 0.15f, .pulse = 0.2f, .sine = 0.9f,
    .cutoff_hz = 500.0f, .tone_octaves = 2.5f, .envelope_octaves = 2.0f, .resonance = 0.8f, .spread = 0.6f,
    .amp = {0.003f, 1.6f, 0.0f, 0.6f}, .filter = {0.002f, 0.6f, 0.0f, 0.5f}};

constexpr LeadPreset LEAD = {
    .detune = 0.16f, .width = 0.8f, .sub = 0.35f,
    .cutoff_hz = 700.0f, .tone_octaves = 3.0f, .envelope_octaves = 1.4f, .resonance = 1.0f,
    .glide_seconds = 0.04f, .vibrato = 0.18f,
    .amp = {0.006f, 0.4f, 0.75f, 0.22f}, .filter = {0.004f, 0.35f, 0.35f, 0.3f}};
// Next to LEAD it has less detune and width, a lower cutoff and more sub, which keeps the two
// apart although the same code plays both.
constexpr LeadPreset COUNTER = {
    .detune = 0.1f, .width = 0.5f, .sub = 0.6f,
    .cutoff_hz = 450.0f, .tone_octaves = 2.5f, .envelope_octaves = 1.0f, .resonance = 0.8f,
    .glide_seconds = 0.05f, .vibrato = 0.1f,
    .amp = {0.012f, 0.5f, 0.7f, 0.3f}, .filter = {0.006f, 0.4f, 0.3f, 0.3f}};

constexpr RiserPreset RISER = {.start_hz = 300.0f, .end_hz = 5000.0f, .rising = true};
// start_hz, end_hz and rising have to agree: RISER goes up from 300 to 5000 Hz with rising set,
// FALLER down from 6000 to 250 Hz with it cleared.
constexpr RiserPreset FALLER = {.start_hz = 6000.0f, .end_hz = 250.0f, .rising = false};

}  // namespace

// Parts that share a type differ only in the arguments passed here. Snare, clap, crash and pad
// take no preset, so their sound is not adjustable from the tables above.
void band_init(Band& band) {
    kick_init(band.kick, KICK);
    kick_init(band.boom, BOOM);
    snare_init(band.snare);
    clap_init(band.clap);
    // The two hats also get different last arguments, so they do not start from identical settings
    // even apart from their presets.
    hat_init(band.closed_hat, CLOSED_HAT, 0xC105Eu);
    hat_init(band.open_hat, OPEN_HAT, 0x0BE2u);
    crash_init(band.crash);
    bass_init(band.bass, BASS);
    bass_init(band.acid, ACID);
    pad_init(band.pad);
    pluck_init(band.arp, ARP);
    pluck_init(band.bell, BELL);
    lead_init(band.lead, LEAD);
    lead_init(band.counter, COUNTER);
    riser_init(band.riser, RISER);
    riser_init(band.faller, FALLER);
}

// Passes the note on unchanged to the instrument that belongs to the part. The other parts keep
// their state, apart from the open hat when a closed-hat note arrives.
void band_note(Band& band, Part part, const Note& note) {
    switch (part) {
    case PART_KICK: kick_note(band.kick, note); break;
    case PART_BOOM: kick_note(band.boom, note); break;
    case PART_SNARE: snare_note(band.snare, note); break;
    case PART_CLAP: clap_note(band.clap, note); break;
    case PART_CLOSED_HAT:
        // This reaches into another part's state, so a note for PART_CLOSED_HAT also alters what
        // PART_OPEN_HAT renders next.
        hat_choke(band.open_hat);  // one cymbal pair: closing the hats cuts the open sound
        hat_note(band.closed_hat, note);
        break;
    // The cut works one way only: an open note leaves a ringing closed hat alone.
    case PART_OPEN_HAT: hat_note(band.open_hat, note); break;
    case PART_CRASH: crash_note(band.crash, note); break;
    case PART_BASS: bass_note(band.bass, note); break;
    case PART_ACID: bass_note(band.acid, note); break;
    case PART_PAD: pad_note(band.pad, note); break;
    case PART_ARP: pluck_note(band.arp, note); break;
    case PART_BELL: pluck_note(band.bell, note); break;
    case PART_LEAD: lead_note(band.lead, note); break;
    case PART_COUNTER: lead_note(band.counter, note); break;
    case PART_RISER: riser_note(band.riser, note); break;
    case PART_FALLER: riser_note(band.faller, note); break;
    // PART_COUNT is a size and not a part, so it does nothing. Naming it instead of writing a
    // default lets compilers warn when a new enumerator has no case.
    case PART_COUNT: break;
    }
}

void band_set_tone(Band& band, Part part, float tone) {
    // Only the pad takes a tone this way; for every other part the call has no effect.
    if (part == PART_PAD) pad_set_tone(band.pad, tone);
}

namespace {

// Either of the two voices keeps the part sounding, so a tail left in one voice counts even when
// the other is idle.
bool kick_sounding(const Kick& k) { return envelope_active(k.voices[0].body) || envelope_active(k.voices[1].body); }
bool pad_sounding(const Pad& p) {
    for (const PadVoice& v : p.voices)
        if (envelope_active(v.amp)) return true;
    // The filters may still hold energy after all voices have ended. The comparison is with exact
    // zero, so the pad counts as sounding until all four filter states are precisely 0, however
    // small they get.
    return p.filter_left.ic1 != 0.0f || p.filter_left.ic2 != 0.0f || p.filter_right.ic1 != 0.0f ||
           p.filter_right.ic2 != 0.0f;
}
// Unlike the pad, a pluck is finished as soon as the last voice envelope ends; no filter state is
// looked at.
bool pluck_sounding(const Pluck& p) {
    for (const PluckVoice& v : p.voices)
        if (envelope_active(v.amp)) return true;
    return false;
}

}  // namespace

// Only reads state, so it can be called between renders without changing the sound. What it tests
// depends on the instrument: one envelope, several envelopes, voices with filters, or a plain
// flag.
bool band_sounding(const Band& band, Part part) {
    switch (part) {
    case PART_KICK: return kick_sounding(band.kick);
    case PART_BOOM: return kick_sounding(band.boom);
    // Body and rattle fade separately, so the snare is over only when both envelopes are.
    case PART_SNARE: return envelope_active(band.snare.body) || envelope_active(band.snare.rattle);
    case PART_CLAP: return envelope_active(band.clap.bursts) || envelope_active(band.clap.tail);
    case PART_CLOSED_HAT: return envelope_active(band.closed_hat.amp);
    case PART_OPEN_HAT: return envelope_active(band.open_hat.amp);
    case PART_CRASH: return envelope_active(band.crash.amp);
    case PART_BASS: return envelope_active(band.bass.amp);
    case PART_ACID: return envelope_active(band.acid.amp);
    case PART_PAD: return pad_sounding(band.pad);
    case PART_ARP: return pluck_sounding(band.arp);
    case PART_BELL: return pluck_sounding(band.bell);
    case PART_LEAD: return envelope_active(band.lead.amp);
    case PART_COUNTER: return envelope_active(band.counter.amp);
    // Riser and faller report through a flag of their own instead of an envelope.
    case PART_RISER: return band.riser.active;
    case PART_FALLER: return band.faller.active;
    case PART_COUNT: break;
    }
    // Reached for PART_COUNT and for a value outside the enumeration, both of which count as
    // silent.
    return false;
}

// Renders a single part per call, so hearing the whole band takes one call for each part. It does
// not consult band_sounding; leaving out silent parts is up to the caller.
void band_render(Band& band, Part part, float* left, float* right, int frames) {
    switch (part) {
    case PART_KICK: kick_render(band.kick, left, right, frames); break;
    case PART_BOOM: kick_render(band.boom, left, right, frames); break;
    case PART_SNARE: snare_render(band.snare, left, right, frames); break;
    case PART_CLAP: clap_render(band.clap, left, right, frames); break;
    case PART_CLOSED_HAT: hat_render(band.closed_hat, left, right, frames); break;
    case PART_OPEN_HAT: hat_render(band.open_hat, left, right, frames); break;
    case PART_CRASH: crash_render(band.crash, left, right, frames); break;
    case PART_BASS: bass_render(band.bass, left, right, frames); break;
    case PART_ACID: bass_render(band.acid, left, right, frames); break;
    case PART_PAD: pad_render(band.pad, left, right, frames); break;
    case PART_ARP: pluck_render(band.arp, left, right, frames); break;
    case PART_BELL: pluck_render(band.bell, left, right, frames); break;
    case PART_LEAD: lead_render(band.lead, left, right, frames); break;
    case PART_COUNTER: lead_render(band.counter, left, right, frames); break;
    case PART_RISER: riser_render(band.riser, left, right, frames); break;
    case PART_FALLER: riser_render(band.faller, left, right, frames); break;
    case PART_COUNT: break;
    }
}
