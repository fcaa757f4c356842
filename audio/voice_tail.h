// The one clock over every voice: a backend only says where its audio system is; the tail
// turns that into the count of frames heard (frames_heard_estimate, frames_played_smooth),
// holds it for a pause, restarts it from a seek, and, when the backend fails, carries on
// from the last count on the fallback clock after one line that says so.
#pragma once

#include <cstdint>

enum class VoiceState {
    playing,   // the reading below holds
    waiting,   // the sound stands (a suspended context): the count holds where it was
    failed,    // gone for good: the count goes on on the fallback clock
    scripted,  // a test's script: `reported` is the count, as is
};

// One reading of a voice's position.
struct VoiceReport {
    VoiceState state = VoiceState::playing;
    uint64_t reported = 0;  // frames the audio system reported
    uint64_t behind = 0;    // of which not yet heard then
    uint64_t step = 0;      // frames of one update: the count runs at most this far past the report
    int64_t since_ns = 0;   // since the report (0: the count does not run on from it)
    int64_t read_ns = 0;    // when this reading was taken (steady_now_ns)
    const char* reason = nullptr;    // failed: what failed, for the line
    const char* going_on = nullptr;  // failed: how the show goes on, when not the backend's way
};

// What opening a voice gave: null `failed` when it plays, counting from frame 0 at from_ns.
struct VoiceOpened {
    const char* failed = nullptr;
    int64_t from_ns = 0;
};

struct VoiceBackend {
    VoiceOpened (*open)();
    VoiceReport (*read)();
    void (*pause)(bool paused);  // null: the device plays on (the count still holds)
    void (*seek)(uint64_t frame);  // null: the device plays on (the count still restarts)
    const char* (*driver)();
    void (*close)();                // may be null
    void (*say)(const char* line);  // the line without its newline; null: stderr
    const char* going_on;           // how the show goes on silent, after "; " in the line
    uint64_t last_frame;            // the count never goes past this
};

// The platform's own voice, behind the show's soundtrack_start.
const VoiceBackend& platform_voice();

// Opens the backend and plays from frame 0; without it the count runs on the fallback clock,
// after the line "<program>: <reason>; <going on>".
void voice_tail_start(const VoiceBackend& backend, const char* program);

// The count of frames heard now; 0 before the start.
uint64_t voice_tail_frames();

// Where the audio system itself says the sound is now (the frames it reported, less those
// not yet heard), without the tail's estimate between its reports; on the fallback clock, or
// in a state without a reading, the count above.
uint64_t voice_tail_device_frames();

// The backend's driver, "none" on the fallback clock or before the start.
const char* voice_tail_driver();

// Paused, the count holds where it was read; played again, it goes on from there.
void voice_tail_pause(bool paused);
bool voice_tail_paused();

// The count goes on from this frame (a paused voice stays paused, standing there).
void voice_tail_seek(uint64_t frame);

// Closes the backend; the count is 0 again until the next start.
void voice_tail_stop();
