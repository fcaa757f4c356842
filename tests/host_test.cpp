#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "gl/gl_entry_points.h"
#include "gl/gl_start.h"
#include "host/command_line.h"

TEST(CommandLine, SmallerSizeToTryOnASoftwareRenderer) {
    struct Case {
        int32_t width, height;  // in use
        int32_t suggested_width, suggested_height;  // 0 x 0: none
    };
    const Case cases[] = {
        {1920, 1080, 640, 360},
        {1280, 720, 640, 360},
        {3840, 2160, 640, 360},
        {1366, 768, 455, 256},  // 683x384 would still be over 640x360
        {800, 600, 400, 300},
        {641, 360, 320, 180},  // just over: halved
        {640, 360, 0, 0},      // small already
        {480, 270, 0, 0},
        {32, 18, 0, 0},
        {16384, 16384, 468, 468},
        {16384, 1, 0, 0},  // few pixels, however wide
        {0, 0, 0, 0},
        {-1920, 1080, 0, 0},
        {INT32_MAX, INT32_MAX, 480, 480},  // no overflow on the way
    };
    for (const Case& c : cases) {
        const ConfiguredSize smaller = smaller_size_to_try(ConfiguredSize{c.width, c.height});
        EXPECT_EQ(smaller.width, c.suggested_width) << c.width << 'x' << c.height;
        EXPECT_EQ(smaller.height, c.suggested_height) << c.width << 'x' << c.height;
        if (smaller.width > 0) {
            EXPECT_LE(int64_t{smaller.width} * smaller.height, SMALL_FRAME_PIXELS);
            EXPECT_LT(smaller.width, c.width);
        }
    }
}

// The show's command line: its options taken out, then the size rule on what is left. A
// line without options reads as the size rule alone reads it.
TEST(CommandLine, OptionsThenSizeFromText) {
    struct Case {
        const char* text;
        int32_t width, height;
        bool exact = false;
    };
    const Case cases[] = {
        {"", 1920, 1080},
        {"1280X720", 1920, 1080},  // only a lower-case x splits
        {"1280x720", 1280, 720},
        {" 1280 x 720", 1280, 720},  // blanks before numbers skipped; the one before x ends the width
        {"1x2x3", 1, 2},
        {"x", 0, 0},
        {"x720", 0, 720},
        {"1280x", 1280, 0},
        {"abcxdef", 0, 0},
        {"-640x+480", -640, 480},
        {"+-5x--3", 0, 0},  // one sign only
        {"\t\n 800x\t600 trailing", 800, 600},
        {"99999999999x-99999999999", INT32_MAX, INT32_MIN},
        {"2147483647x-2147483648", INT32_MAX, INT32_MIN},
        {"2147483648x-2147483649", INT32_MAX, INT32_MIN},
        {"000000000000000000001280x720", 1280, 720},  // leading zeros are not an overflow
        {"123456789012345678901234567890x1", INT32_MAX, 1},
        {"1280x720 --exact", 1280, 720, true},
        {"--exact", 1920, 1080, true},
        {"--exact\t640x360", 640, 360, true},
        {"640 --exact x360", 640, 360, true},  // the word goes, the blanks stay
        {"--fast 640x360 --exactly", 640, 360},  // unknown options go too
        {"--x 640x360", 640, 360},               // an option's x splits nothing
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        const ShowOptions options = options_from_command_line(&text);
        EXPECT_EQ(options.exact, c.exact) << '"' << c.text << '"';
        const ConfiguredSize size = size_from_command_line(text.c_str());
        EXPECT_EQ(size.width, c.width) << '"' << c.text << '"';
        EXPECT_EQ(size.height, c.height) << '"' << c.text << '"';
    }
}

// The tools read a size with the show's reader under their own rule: whole sides only,
// each 1 to 16384, the width's fault reported before the height's.
TEST(ConfiguredSize, TheToolsRuleTakesWholeSidesWithinTheirRange) {
    const struct {
        const char* text;
        SizeReading reading;
        int width, height;
    } cases[] = {
        {"640x360", SizeReading::ok, 640, 360},
        {"1x16384", SizeReading::ok, 1, 16384},
        {"000000000000000000064x036", SizeReading::ok, 64, 36},  // leading zeros are not an overflow
        {"0x36", SizeReading::out_of_range, 0, 0},
        {"16385x1", SizeReading::out_of_range, 0, 0},
        {"99999999999999999999x1", SizeReading::out_of_range, 0, 0},
        {"0xabc", SizeReading::out_of_range, 0, 0},  // the width first
        {"64x", SizeReading::not_wxh, 0, 0},
        {"x36", SizeReading::not_wxh, 0, 0},
        {"64", SizeReading::not_wxh, 0, 0},
        {"-64x36", SizeReading::not_wxh, 0, 0},
        {"+64x36", SizeReading::not_wxh, 0, 0},
        {" 64x36", SizeReading::not_wxh, 0, 0},
        {"64X36", SizeReading::not_wxh, 0, 0},
        {"64x36x2", SizeReading::not_wxh, 0, 0},
        {"", SizeReading::not_wxh, 0, 0},
    };
    for (const auto& c : cases) {
        ConfiguredSize size{0, 0};
        EXPECT_EQ(size_from_text(c.text, SizeRule::tools, &size), c.reading) << '"' << c.text << '"';
        EXPECT_EQ(size.width, c.width) << '"' << c.text << '"';
        EXPECT_EQ(size.height, c.height) << '"' << c.text << '"';
    }
    // The show's rule refuses nothing, these included.
    for (const auto& c : cases) {
        ConfiguredSize size;
        EXPECT_EQ(size_from_text(c.text, SizeRule::show, &size), SizeReading::ok) << '"' << c.text << '"';
    }
}

namespace {

// A fake GL: every name resolves to a distinct address unless listed as missing.
std::map<std::string, int> lookups;
std::string missing_name;
char addresses[64];

void* fake_lookup(const char* name) {
    lookups[name] += 1;
    if (name == missing_name) return nullptr;
    // The same name gives the same address, as a real driver does.
    return &addresses[std::hash<std::string>{}(name) % 64];
}

}  // namespace

TEST(GlEntryPoints, AllEighteenInOrderWithTheRepeatedName) {
    lookups.clear();
    missing_name.clear();
    EXPECT_EQ(gl_entry_points_load(fake_lookup), -1);
    EXPECT_EQ(lookups["glActiveTexture"], 2);
    EXPECT_EQ(lookups.size(), 17u);
    EXPECT_EQ(reinterpret_cast<void*>(gl.glActiveTexture), reinterpret_cast<void*>(gl.glActiveTexture_again));
    EXPECT_NE(gl.glCreateShaderProgramv, nullptr);
    EXPECT_NE(gl.glFramebufferRenderbuffer, nullptr);
    EXPECT_STREQ(gl_entry_names[0], "glCreateShaderProgramv");
    EXPECT_STREQ(gl_entry_names[17], "glFramebufferRenderbuffer");
}

TEST(GlEntryPoints, StopsAtTheFirstMissingName) {
    lookups.clear();
    gl = GlEntryPoints{};
    missing_name = "glDrawBuffers";  // index 12
    EXPECT_EQ(gl_entry_points_load(fake_lookup), 12);
    EXPECT_EQ(gl.glDrawBuffers, nullptr);
    EXPECT_NE(gl.glFramebufferTexture, nullptr);
    // Nothing after the missing name is looked up.
    EXPECT_EQ(lookups.count("glCheckFramebufferStatus"), 0u);
    EXPECT_EQ(gl.glCheckFramebufferStatus, nullptr);
}

TEST(GlStart, AMissingEntryPointStopsItByName) {
    lookups.clear();
    gl = GlEntryPoints{};
    missing_name = "glBindRenderbuffer";
    static bool before_programs_ran;
    before_programs_ran = false;
    const char* const sources[PROGRAM_COUNT] = {};  // never reached
    GlStartFailure failure;
    failure.step = GlStartStep::programs;
    EXPECT_FALSE(gl_start(fake_lookup, sources, &failure, nullptr, [] { return before_programs_ran = true; }));
    EXPECT_EQ(failure.step, GlStartStep::entry_points);
    EXPECT_STREQ(failure.missing_entry_point, "glBindRenderbuffer");
    EXPECT_FALSE(before_programs_ran);
}

TEST(GlRenderer, SoftwareRasterisersAreKnownByName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Microsoft Basic Render Driver", true},
        {"GDI Generic", true},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gl_renderer_is_software(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}
