// The live view's voice on SDL's disk driver, which writes what the device is handed to a
// file at the device's own pace: after a seek the sound goes on from exactly that frame,
// and a pause holds the position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/soundtrack.h"
#include "tools/live/live_time.h"
#include "tools/live/live_voice.h"

namespace {

namespace fs = std::filesystem;

TEST(LiveVoice, SeekPlaysFromThatFrameAndPauseHoldsBoth) {
    const fs::path heard = fs::temp_directory_path() / ("live_voice_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    ASSERT_EQ(SDL_Init(0), 0);
    live_voice_start();
    ASSERT_STREQ(live_voice_driver(), "disk");

    SDL_Delay(100);
    live_voice_set_paused(true);
    const int64_t held = live_voice_position();
    EXPECT_GT(held, 0);
    SDL_Delay(100);
    EXPECT_EQ(live_voice_position(), held);

    // Paused, a seek and a jog land exactly where asked.
    const int64_t target = position_for_demo_time(62.0);
    live_voice_seek(target);
    EXPECT_EQ(live_voice_position(), target);
    live_voice_seek(jog(live_voice_position(), FRAMES_PER_BAR, 1));
    EXPECT_EQ(live_voice_position(), target + FRAMES_PER_BAR);
    live_voice_seek(target);

    live_voice_set_paused(false);
    SDL_Delay(300);
    const int64_t played = live_voice_position();
    live_voice_set_paused(true);
    EXPECT_GT(played, target);
    EXPECT_LT(played, target + SOUNDTRACK_RATE);  // about 0.3 s on, not a jump
    live_voice_stop();
    SDL_Quit();

    // What the device was handed holds the soundtrack from the target frame on, starting on
    // a whole frame: a block of it is found there, and what follows matches too.
    std::ifstream in(heard, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(heard);
    const unsigned char* from = soundtrack_pcm + target * SOUNDTRACK_FRAME_BYTES;
    const size_t block = 4096;
    ASSERT_TRUE(std::any_of(from, from + block, [](unsigned char b) { return b != 0; }));
    const auto found = std::search(bytes.begin(), bytes.end(), from, from + block);
    ASSERT_NE(found, bytes.end()) << "the device was never handed the soundtrack from frame " << target;
    const size_t at = static_cast<size_t>(found - bytes.begin());
    EXPECT_EQ(at % SOUNDTRACK_FRAME_BYTES, 0u);
    const size_t following = std::min<size_t>(bytes.size() - at, 8192 * 4);
    EXPECT_TRUE(std::equal(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + following), from));
}

}  // namespace
