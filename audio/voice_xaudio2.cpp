// The soundtrack voice over XAudio2 2.9, loaded at run time from the system folder: one
// buffer straight from the embedded PCM, played once; the voice's SamplesPlayed is the clock.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "audio/soundtrack.h"
#include "audio/voice.h"

namespace {

// The few engine interfaces we call, declared as their vtables: every slot up to the last
// one we use, in the engine's order. Slots we never call are plain pointers.
using Unused = void*;

struct Engine;
struct MasteringVoice;
struct SourceVoice;

// The engine's structures are byte-packed.
#pragma pack(push, 1)
struct PcmFormat {  // WAVEFORMATEX
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t average_bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};
struct AudioBuffer {  // XAUDIO2_BUFFER
    uint32_t flags;
    uint32_t audio_bytes;
    const unsigned char* audio_data;
    uint32_t play_begin;
    uint32_t play_length;
    uint32_t loop_begin;
    uint32_t loop_length;
    uint32_t loop_count;
    void* context;
};
struct VoiceState {  // XAUDIO2_VOICE_STATE
    void* current_buffer_context;
    uint32_t buffers_queued;
    uint64_t samples_played;
};
#pragma pack(pop)
static_assert(sizeof(PcmFormat) == 18);
static_assert(offsetof(AudioBuffer, context) == 36 && sizeof(AudioBuffer) == 44);
static_assert(offsetof(VoiceState, samples_played) == 12 && sizeof(VoiceState) == 20);

struct EngineMethods {  // IXAudio2
    Unused QueryInterface, AddRef, Release;
    Unused RegisterForCallbacks, UnregisterForCallbacks;
    HRESULT(STDMETHODCALLTYPE* CreateSourceVoice)(Engine* self, SourceVoice** voice,
                                                  const PcmFormat* format, UINT32 flags,
                                                  float max_frequency_ratio, void* callback,
                                                  const void* sends, const void* effect_chain);
    Unused CreateSubmixVoice;
    HRESULT(STDMETHODCALLTYPE* CreateMasteringVoice)(Engine* self, MasteringVoice** voice,
                                                     UINT32 input_channels,
                                                     UINT32 input_sample_rate, UINT32 flags,
                                                     const wchar_t* device_id,
                                                     const void* effect_chain,
                                                     int stream_category);
};
struct Engine {
    const EngineMethods* methods;
};

struct SourceVoiceMethods {  // IXAudio2Voice, then IXAudio2SourceVoice
    Unused GetVoiceDetails, SetOutputVoices, SetEffectChain, EnableEffect, DisableEffect;
    Unused GetEffectState, SetEffectParameters, GetEffectParameters, SetFilterParameters;
    Unused GetFilterParameters, SetOutputFilterParameters, GetOutputFilterParameters;
    Unused SetVolume, GetVolume, SetChannelVolumes, GetChannelVolumes, SetOutputMatrix;
    Unused GetOutputMatrix, DestroyVoice;
    HRESULT(STDMETHODCALLTYPE* Start)(SourceVoice* self, UINT32 flags, UINT32 operation_set);
    Unused Stop;
    HRESULT(STDMETHODCALLTYPE* SubmitSourceBuffer)(SourceVoice* self, const AudioBuffer* buffer,
                                                   const void* wma_buffer);
    Unused FlushSourceBuffers, Discontinuity, ExitLoop;
    void(STDMETHODCALLTYPE* GetState)(SourceVoice* self, VoiceState* state, UINT32 flags);
};
struct SourceVoice {
    const SourceVoiceMethods* methods;
};
static_assert(offsetof(SourceVoiceMethods, Start) == 19 * sizeof(void*));
static_assert(offsetof(SourceVoiceMethods, GetState) == 25 * sizeof(void*));

using CreateWithVersionInfo = HRESULT(WINAPI*)(Engine** engine, UINT32 flags, UINT32 processor,
                                               DWORD ntddi_version);
using Create = HRESULT(WINAPI*)(Engine** engine, UINT32 flags, UINT32 processor);

constexpr UINT32 DEFAULT_PROCESSOR = 1;
constexpr DWORD NTDDI_WIN10_VERSION = 0x0A00000C;
constexpr int AUDIO_CATEGORY_GAME_EFFECTS = 6;
constexpr float DEFAULT_FREQUENCY_RATIO = 2.0f;
constexpr UINT32 END_OF_STREAM = 0x40;
constexpr UINT32 COMMIT_NOW = 0;

const PcmFormat soundtrack_format = {1, SOUNDTRACK_CHANNELS, SOUNDTRACK_RATE,
                                     SOUNDTRACK_RATE * SOUNDTRACK_FRAME_BYTES,
                                     SOUNDTRACK_FRAME_BYTES, 16, 0};

// Created once, never released: the sound ends with the process.
Engine* engine = nullptr;
MasteringVoice* mastering_voice = nullptr;
SourceVoice* source_voice = nullptr;
bool using_fallback = false;

// The steps in order; the name of the first that fails, or null when the voice plays.
const char* start_voice() {
    HMODULE library = LoadLibraryExA("xaudio2_9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return "xaudio2_9.dll not found";

    HRESULT result = E_FAIL;
    if (auto create_with_version = reinterpret_cast<CreateWithVersionInfo>(
            reinterpret_cast<void*>(GetProcAddress(library, "XAudio2CreateWithVersionInfo")))) {
        result = create_with_version(&engine, 0, DEFAULT_PROCESSOR, NTDDI_WIN10_VERSION);
    } else if (auto create = reinterpret_cast<Create>(
                   reinterpret_cast<void*>(GetProcAddress(library, "XAudio2Create")))) {
        result = create(&engine, 0, DEFAULT_PROCESSOR);
    } else {
        return "no XAudio2 creation function";
    }
    if (FAILED(result) || engine == nullptr) return "XAudio2 engine";

    result = engine->methods->CreateMasteringVoice(engine, &mastering_voice, 0, 0, 0, nullptr,
                                                   nullptr, AUDIO_CATEGORY_GAME_EFFECTS);
    if (FAILED(result)) return "mastering voice";
    result = engine->methods->CreateSourceVoice(engine, &source_voice, &soundtrack_format, 0,
                                                DEFAULT_FREQUENCY_RATIO, nullptr, nullptr, nullptr);
    if (FAILED(result) || source_voice == nullptr) return "source voice";

    const AudioBuffer buffer = {END_OF_STREAM, static_cast<uint32_t>(SOUNDTRACK_BYTES),
                                soundtrack_pcm, 0, 0, 0, 0, 0, nullptr};
    if (FAILED(source_voice->methods->SubmitSourceBuffer(source_voice, &buffer, nullptr)))
        return "buffer submission";
    if (FAILED(source_voice->methods->Start(source_voice, 0, COMMIT_NOW))) return "voice start";
    return nullptr;
}

}  // namespace

void soundtrack_start() {
    const char* failed = start_voice();
    if (failed == nullptr) return;
    // A GUI program has no console: the line reaches stderr only when it was redirected
    // (or inherited, as under Wine), and a debugger always sees it.
    char line[160];
    std::snprintf(line, sizeof line, "vantorel: no XAudio2 voice (%s); running silent on the system clock\n",
                  failed);
    std::fputs(line, stderr);
    std::fflush(stderr);
    OutputDebugStringA(line);
    using_fallback = true;
    fallback_clock_start();
}

uint64_t soundtrack_frames_played() {
    if (using_fallback) return fallback_clock_frames();
    if (source_voice == nullptr) return 0;
    VoiceState state = {};
    source_voice->methods->GetState(source_voice, &state, 0);
    return state.samples_played;
}

const char* soundtrack_driver() { return using_fallback ? "none" : "xaudio2"; }
