#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "gl/programs.h"
#include "tests/gl_test_context.h"

namespace {

const char* const valid = "#version 440\nout vec4 fragColor;\nvoid main(){fragColor=vec4(1.);}\n";
const char* const broken = "#version 440\nout vec4 fragColor;\nvoid main(){fragColor=nonsense;}\n";

// Hundreds of undeclared names: a log far longer than the box takes.
std::string long_failure() {
    std::string text = "#version 440\nout vec4 fragColor;\nvoid main(){\n";
    for (int i = 0; i < 200; ++i) text += "fragColor = undeclared_name_" + std::to_string(i) + ";\n";
    return text + "}\n";
}

class ProgramBuild : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;
        std::memset(program_names, 0, sizeof program_names);
        for (auto& s : sources) s = valid;
    }
    const char* sources[PROGRAM_COUNT];
    ProgramBuildFailure failure{};
};

}  // namespace

TEST_F(ProgramBuild, AllValidSourcesGiveNames) {
    ASSERT_TRUE(programs_build(sources, &failure));
    for (int i = 0; i < PROGRAM_COUNT; ++i) EXPECT_NE(program_names[i], 0u) << i;
}

TEST_F(ProgramBuild, BrokenWriterStopsTheBuildUnderItsCaption) {
    // The writer is built first: a build that went on past it would write the names of the
    // programs after it over these marks.
    constexpr GLuint unwritten = 0xDEAD;
    std::fill(std::begin(program_names), std::end(program_names), unwritten);
    sources[PROGRAM_WRITER] = broken;
    ASSERT_FALSE(programs_build(sources, &failure));
    EXPECT_EQ(failure.program, PROGRAM_WRITER);
    EXPECT_STREQ(program_captions[failure.program], "Error writer shader");
    EXPECT_NE(std::string(failure.log).find("nonsense"), std::string::npos) << failure.log;
    for (int i = 0; i < PROGRAM_COUNT; ++i)
        EXPECT_EQ(program_names[i], unwritten) << "written after the failure: " << i;
}

TEST_F(ProgramBuild, BlurIsBuiltBeforeBloomCopybuffer) {
    sources[PROGRAM_BLUR] = broken;
    sources[PROGRAM_BLOOM_COPYBUFFER] = broken;
    ASSERT_FALSE(programs_build(sources, &failure));
    EXPECT_STREQ(program_captions[failure.program], "Error blur shader");
    EXPECT_NE(program_names[PROGRAM_SPHERICAL_SLICING_INTERLEAVE], 0u);
}

TEST_F(ProgramBuild, LongLogIsCutTo1023Characters) {
    const std::string text = long_failure();
    sources[PROGRAM_MANDELBOX_FLY] = text.c_str();
    ASSERT_FALSE(programs_build(sources, &failure));
    EXPECT_STREQ(program_captions[failure.program], "Error mandelbox fly shader");
    EXPECT_EQ(std::strlen(failure.log), 1023u);
}
