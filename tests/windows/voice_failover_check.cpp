// Run under Wine by the smoke test: the XAudio2 voice told of a critical error, as the
// engine tells it from its own thread, carries on on the fallback clock from where it was:
// never backwards, no jump ahead of more than one audio quantum, and rising at the
// soundtrack's rate. Prints one line and exits 0 when all holds.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

#include "audio/soundtrack.h"
#include "audio/voice.h"
#include "audio/voice_xaudio2.h"

namespace {

constexpr uint64_t QUANTUM_FRAMES = 441;  // XAudio2 processes 10 ms at a time

int failed(const char* what, uint64_t a, uint64_t b) {
    std::printf("FAIL: %s (%llu, %llu)\n", what, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
    return 1;
}

}  // namespace

int main() {
    soundtrack_start();
    if (std::string_view(soundtrack_driver()) != "xaudio2") return failed("no XAudio2 voice to begin with", 0, 0);

    using clock = std::chrono::steady_clock;
    uint64_t previous = 0;
    const auto playing_until = clock::now() + std::chrono::milliseconds(500);
    while (clock::now() < playing_until) {
        const uint64_t now = soundtrack_frames_played();
        if (now < previous) return failed("the voice's count went back", previous, now);
        previous = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (previous == 0) return failed("the voice played nothing", 0, 0);

    std::thread engine([] { voice_critical_error(static_cast<HRESULT>(0x88960004)); });
    engine.join();

    const uint64_t last_voice_count = previous;
    const auto switched_at = clock::now();
    const uint64_t first = soundtrack_frames_played();
    if (first < last_voice_count) return failed("the hand-over went back", last_voice_count, first);
    if (first > last_voice_count + QUANTUM_FRAMES) return failed("the hand-over jumped ahead", last_voice_count, first);
    if (std::string_view(soundtrack_driver()) != "none") return failed("still on the voice after the error", 0, 0);

    previous = first;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint64_t later = soundtrack_frames_played();
    const double seconds = std::chrono::duration<double>(clock::now() - switched_at).count();
    const double expected = seconds * SOUNDTRACK_RATE;
    const double risen = static_cast<double>(later - first);
    if (later < previous) return failed("the fallback count went back", previous, later);
    if (risen < expected - QUANTUM_FRAMES || risen > expected + QUANTUM_FRAMES)
        return failed("the fallback count does not follow the clock", later - first, static_cast<uint64_t>(expected));
    std::printf("voice failover: from %llu frames on without a jump, %.0f frames in %.3f s\n",
                static_cast<unsigned long long>(last_voice_count), risen, seconds);
    return 0;
}
