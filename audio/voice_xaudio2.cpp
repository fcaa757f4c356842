// The soundtrack voice over XAudio2 2.9, loaded at run time from the system folder: one
// buffer straight from the embedded PCM, played once; the voice's SamplesPlayed, counted
// from the frame its buffer starts at, is the clock. A seek (the live view's) replaces the
// source voice with one whose buffer starts at the frame asked for, so the count starts
// there exactly; a pause stops the voice where it is.
// SamplesPlayed moves once per mixing pass (10 ms); the engine's pass callbacks say when
// each pass ended, and between passes the count goes on at the soundtrack's rate from the
// last one, never more than one pass ahead (the voice tail).
// The engine is made only when the system has a default sound output to play on. Without
// one, when a step fails, or when the engine later reports a critical error (a headset
// unplugged), the count comes from the fallback clock, carrying on from the last position
// the voice reported, so the show runs on silent and still ends by itself.
#include <initguid.h>  // defines the MMDevice GUIDs here rather than linking a GUID library

#include <mmdeviceapi.h>
#include <xaudio2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "audio/clock.h"
#include "audio/soundtrack.h"
#include "audio/voice_tail.h"
#include "audio/voice_xaudio2.h"

namespace {

using CreateWithVersionInfo = HRESULT(WINAPI*)(IXAudio2** engine, UINT32 flags,
                                               XAUDIO2_PROCESSOR processor, DWORD ntddi_version);
using Create = HRESULT(WINAPI*)(IXAudio2** engine, UINT32 flags, XAUDIO2_PROCESSOR processor);
using CoInitializeExFn = HRESULT(WINAPI*)(void* reserved, DWORD flags);
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID clsid, IUnknown* outer, DWORD context,
                                            REFIID iid, void** object);

// The first processor, as XAudio2 2.9 defines its default; the toolchain's header names
// "any processor" as the default instead.
constexpr auto PROCESSOR_1 = static_cast<XAUDIO2_PROCESSOR>(1);
constexpr DWORD NTDDI_WIN10_VERSION = 0x0A00000C;

const WAVEFORMATEX soundtrack_format = {WAVE_FORMAT_PCM, SOUNDTRACK_CHANNELS, SOUNDTRACK_RATE,
                                        SOUNDTRACK_RATE * SOUNDTRACK_FRAME_BYTES,
                                        SOUNDTRACK_FRAME_BYTES, 16, 0};

// Created once, never released: the sound ends with the process.
IXAudio2* engine = nullptr;
IXAudio2MasteringVoice* mastering_voice = nullptr;
IXAudio2SourceVoice* source_voice = nullptr;
uint64_t first_frame = 0;  // the soundtrack's frame the source voice's buffer starts at
bool stopped = false;      // paused: a new source voice waits for the play

// Main thread only: the last SamplesPlayed seen, when its pass ended and how many passes
// had ended by then, and the frames of one pass.
uint64_t samples_seen = 0;
int64_t samples_seen_at_ns = 0;
uint32_t samples_seen_passes = 0;
uint64_t pass_frames = SOUNDTRACK_RATE / 100;

// Set by the engine's thread; the main thread acts on it at its next clock read.
std::atomic<HRESULT> critical_error{S_OK};

// The engine's passes, counted as they start and end, and the time the last one ended: a
// SamplesPlayed read while no pass ran belongs to the pass that ended then. Passes that
// follow each other at once (Wine's engine runs three every 30 ms) make one update.
std::atomic<uint32_t> passes_started{0};
std::atomic<uint32_t> passes_ended{0};
std::atomic<int64_t> pass_end_ns{0};
std::atomic<uint32_t> passes_in_update{1};
constexpr int64_t SAME_UPDATE_NS = 2000000;  // a pass that starts this soon after the last one ended
int64_t engine_last_end_ns = 0;               // the engine's thread only
uint32_t engine_update_passes = 0;

struct EngineWatch final : IXAudio2EngineCallback {
    void STDMETHODCALLTYPE OnProcessingPassStart() override {
        passes_started.fetch_add(1, std::memory_order_acq_rel);
        const bool same_update = engine_last_end_ns != 0 && steady_now_ns() - engine_last_end_ns < SAME_UPDATE_NS;
        engine_update_passes = same_update ? engine_update_passes + 1 : 1;
    }
    void STDMETHODCALLTYPE OnProcessingPassEnd() override {
        engine_last_end_ns = steady_now_ns();
        passes_in_update.store(engine_update_passes, std::memory_order_relaxed);
        pass_end_ns.store(engine_last_end_ns, std::memory_order_relaxed);
        passes_ended.fetch_add(1, std::memory_order_release);
    }
    void STDMETHODCALLTYPE OnCriticalError(HRESULT error) override { voice_critical_error(error); }
};
EngineWatch engine_watch;

struct PassState {
    uint64_t samples;
    uint32_t passes;   // passes ended by then
    int64_t ended_ns;  // 0 when the pass it belongs to is not known
};

// SamplesPlayed and the end of the pass that set it. A pass that ran during the read
// leaves the time unknown after a few tries (then the read's own time stands for it).
PassState read_pass_state() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t ended = passes_ended.load(std::memory_order_acquire);
        const int64_t at = pass_end_ns.load(std::memory_order_relaxed);
        const uint32_t started = passes_started.load(std::memory_order_acquire);
        XAUDIO2_VOICE_STATE state = {};
        source_voice->GetState(&state, 0);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (started == ended && passes_started.load(std::memory_order_relaxed) == started)
            return {state.SamplesPlayed, ended, at};  // at is 0 before the first pass's end
        if (attempt == 3) return {state.SamplesPlayed, passes_ended.load(std::memory_order_relaxed), 0};
    }
    return {0, 0, 0};
}

// A GUI program has no console: the line reaches stderr only when it was redirected (or
// inherited, as under Wine), and a debugger always sees it.
void say(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
    OutputDebugStringA(line);
}

template <typename Function>
Function look_up(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Asks the MMDevice API for the default output. Some engines (Wine's among them) fault
// instead of failing when there is none, so this is settled before the engine is made.
const char* find_sound_output() {
    HMODULE ole = LoadLibraryExA("ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (ole == nullptr) return "ole32.dll not found";
    const auto co_initialize = look_up<CoInitializeExFn>(ole, "CoInitializeEx");
    const auto co_create = look_up<CoCreateInstanceFn>(ole, "CoCreateInstance");
    if (co_initialize == nullptr || co_create == nullptr) return "no COM functions";
    // COM stays initialised for the engine, which lives until the process ends.
    const HRESULT initialised = co_initialize(nullptr, COINIT_MULTITHREADED);
    if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) return "COM initialisation";

    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(co_create(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                         reinterpret_cast<void**>(&enumerator))) ||
        enumerator == nullptr)
        return "no sound device enumerator";
    IMMDevice* device = nullptr;
    const HRESULT found = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    const bool have_device = SUCCEEDED(found) && device != nullptr;
    if (device != nullptr) device->Release();
    enumerator->Release();
    return have_device ? nullptr : "no sound output device";
}

// A source voice holding the soundtrack from frame `from` (none at or after its end), not
// started; the count of the one before, if any, is forgotten.
const char* make_source_voice(uint64_t from) {
    if (source_voice != nullptr) {
        source_voice->DestroyVoice();
        source_voice = nullptr;
    }
    const HRESULT result = engine->CreateSourceVoice(&source_voice, &soundtrack_format, 0, XAUDIO2_DEFAULT_FREQ_RATIO,
                                                     nullptr, nullptr, nullptr);
    if (FAILED(result) || source_voice == nullptr) return "source voice";
    first_frame = std::min<uint64_t>(from, SOUNDTRACK_FRAMES);
    samples_seen = 0;
    samples_seen_at_ns = 0;
    samples_seen_passes = passes_ended.load(std::memory_order_acquire);
    if (first_frame == SOUNDTRACK_FRAMES) return nullptr;
    XAUDIO2_BUFFER buffer = {};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(SOUNDTRACK_BYTES - first_frame * SOUNDTRACK_FRAME_BYTES);
    buffer.pAudioData = soundtrack_pcm + first_frame * SOUNDTRACK_FRAME_BYTES;
    if (FAILED(source_voice->SubmitSourceBuffer(&buffer, nullptr))) return "buffer submission";
    return nullptr;
}

// The steps in order; the name of the first that fails, or null when the voice plays (its
// count from *started_ns on).
const char* start_voice(int64_t* started_ns) {
    if (const char* missing = find_sound_output()) return missing;

    HMODULE library = LoadLibraryExA("xaudio2_9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return "xaudio2_9.dll not found";

    HRESULT result = E_FAIL;
    if (const auto create_with_version = look_up<CreateWithVersionInfo>(library, "XAudio2CreateWithVersionInfo")) {
        result = create_with_version(&engine, 0, PROCESSOR_1, NTDDI_WIN10_VERSION);
    } else if (const auto create = look_up<Create>(library, "XAudio2Create")) {
        result = create(&engine, 0, PROCESSOR_1);
    } else {
        return "no XAudio2 creation function";
    }
    if (FAILED(result) || engine == nullptr) return "XAudio2 engine";
    if (FAILED(engine->RegisterForCallbacks(&engine_watch))) return "engine callbacks";

    result = engine->CreateMasteringVoice(&mastering_voice, XAUDIO2_DEFAULT_CHANNELS,
                                          XAUDIO2_DEFAULT_SAMPLERATE, 0, nullptr, nullptr,
                                          AudioCategory_GameEffects);
    if (FAILED(result)) return "mastering voice";
    if (const char* failed = make_source_voice(0)) return failed;
    *started_ns = steady_now_ns();
    if (FAILED(source_voice->Start(0, XAUDIO2_COMMIT_NOW))) return "voice start";
    return nullptr;
}

char failure[160];  // the reason for the line

VoiceOpened open_voice() {
    VoiceOpened opened;
    if (const char* failed = start_voice(&opened.from_ns)) {
        std::snprintf(failure, sizeof failure, "no XAudio2 voice (%s)", failed);
        opened.failed = failure;
    }
    return opened;
}

VoiceReport read_voice() {
    VoiceReport report;
    if (const HRESULT error = critical_error.load(); error != S_OK) {
        std::snprintf(failure, sizeof failure, "the sound device failed (XAudio2 error 0x%08lX)",
                      static_cast<unsigned long>(error));
        report.state = VoiceState::failed;
        report.reason = failure;
        report.going_on = "the show goes on silent on the system clock";
        return report;
    }
    const PassState pass = read_pass_state();
    const int64_t now = steady_now_ns();
    if (pass.samples > samples_seen) {
        // Reads further apart than a pass see several at once; without the engine's pass
        // callbacks, each change counts as one.
        const uint32_t passes = pass.passes != samples_seen_passes ? pass.passes - samples_seen_passes : 1;
        if (samples_seen != 0) pass_frames = std::max<uint64_t>((pass.samples - samples_seen) / passes, 1);
        samples_seen = pass.samples;
        samples_seen_passes = pass.passes;
        samples_seen_at_ns = pass.ended_ns != 0 ? pass.ended_ns : now;
    }
    report.reported = first_frame + samples_seen;
    report.step = pass_frames * passes_in_update.load(std::memory_order_relaxed);
    // Nothing played yet: the count waits for the first pass instead of running ahead.
    report.since_ns = samples_seen != 0 ? now - samples_seen_at_ns : 0;
    report.read_ns = now;
    return report;
}

void pause_voice(bool paused) {
    stopped = paused;
    if (source_voice == nullptr) return;  // failed: the next read hands over
    if (paused) {
        source_voice->Stop(0, XAUDIO2_COMMIT_NOW);
    } else {
        source_voice->Start(0, XAUDIO2_COMMIT_NOW);
    }
}

// A voice that cannot be made again leaves the count to the fallback clock, as a device
// that fails does.
void seek_voice(uint64_t frame) {
    const char* failed = make_source_voice(frame);
    if (failed == nullptr && !stopped && FAILED(source_voice->Start(0, XAUDIO2_COMMIT_NOW))) failed = "voice start";
    if (failed != nullptr) {
        if (source_voice != nullptr) source_voice->DestroyVoice();
        source_voice = nullptr;
        critical_error.store(E_FAIL);
    }
}

const char* driver_name() { return "xaudio2"; }

// The line reaches stderr with its newline, and the debugger.
void say_line(const char* line) {
    char with_newline[200];
    std::snprintf(with_newline, sizeof with_newline, "%s\n", line);
    say(with_newline);
}

const VoiceBackend backend = {open_voice, read_voice, pause_voice, seek_voice, driver_name, nullptr,
                              say_line, "running silent on the system clock", UINT64_MAX};

}  // namespace

const VoiceBackend& platform_voice() { return backend; }

void voice_critical_error(HRESULT error) {
    // S_OK stands for "no error" below, so an odd engine that reports it still counts.
    critical_error.store(error != S_OK ? error : E_FAIL);
}
