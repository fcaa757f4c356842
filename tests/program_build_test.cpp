/*
 * Builds the full table of shader programs on a real GL context, with chosen sources replaced by
 * ones that cannot compile, and checks what is built, in what order, and what the failure record
 * says. The fixture starts each test with a valid source in every slot; a test then swaps in its
 * own and calls programs_build, or gl_start for the whole start-up. Both leave their results in
 * the global program_names, so it has to be reset before a build for its contents to prove
 * anything. On failure, the recorded program index also selects the caption.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "gl/gl_start.h"
#include "gl/programs.h"
#include "host/platform.h"
#include "tests/gl_test_context.h"

namespace {

const char* const valid = "#version 440\nout vec4 fragColor;\nvoid main(){fragColor=vec4(1.);}\n";
// Differs from valid only in an undeclared name. The tests search the log for that word, so
// renaming it here means changing them too.
const char* const broken = "#version 440\nout vec4 fragColor;\nvoid main(){fragColor=nonsense;}\n";

// Hundreds of undeclared names: a log far longer than the box takes.
std::string long_failure() {
    std::string text = "#version 440\nout vec4 fragColor;\nvoid main(){\n";
    // Numbers run from 0 to 199, so the last error names undeclared_name_199, which
    // LongLogComesWhole looks for.
    for (int i = 0; i < 200; ++i) text += "fragColor = undeclared_name_" + std::to_string(i) + ";\n";
    return text + "}\n";
}

class ProgramBuild : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no build runs without a context.
        ASSERT_TRUE(open_test_gl_context(32, 18, &error)) << error;
        std::memset(program_names, 0, sizeof program_names);
        for (auto& s : sources) s = valid;
    }
    // Borrowed pointers: a test that stores a c_str() must keep its string alive until the build
    // returns.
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
    // Includes the writer's own slot: the program that failed must leave its mark untouched as
    // well.
    for (int i = 0; i < PROGRAM_COUNT; ++i)
        EXPECT_EQ(program_names[i], unwritten) << "written after the failure: " << i;
}

TEST_F(ProgramBuild, BlurIsBuiltBeforeBloomCopybuffer) {
    // With both broken, the caption reveals which one the build reached first.
    sources[PROGRAM_BLUR] = broken;
    sources[PROGRAM_BLOOM_COPYBUFFER] = broken;
    ASSERT_FALSE(programs_build(sources, &failure));
    EXPECT_STREQ(program_captions[failure.program], "Error blur shader");
    EXPECT_NE(program_names[PROGRAM_SPHERICAL_SLICING_INTERLEAVE], 0u);
}

TEST_F(ProgramBuild, LongLogComesWhole) {
    // The messages cut it to what they show; the build keeps all of it, the last error too.
    const std::string text = long_failure();
    sources[PROGRAM_MANDELBOX_FLY] = text.c_str();
    ASSERT_FALSE(programs_build(sources, &failure));
    EXPECT_STREQ(program_captions[failure.program], "Error mandelbox fly shader");
    // Without this, a log short enough to be shown whole would pass and prove nothing about
    // cutting.
    EXPECT_GT(failure.log.size(), PROGRAM_LOG_SHOWN);
    EXPECT_NE(failure.log.find("undeclared_name_199"), std::string::npos) << failure.log;
    // GL's log length counts the terminating null, which a std::string would keep as an ordinary
    // character.
    EXPECT_EQ(failure.log.find('\0'), std::string::npos);
}

namespace {

int before_programs_calls;
bool before_programs_answer;
bool before_programs() {
    ++before_programs_calls;
    return before_programs_answer;
}

}  // namespace

// The start-up's failure record names the step that failed and what the caller words.
TEST_F(ProgramBuild, StartUpRecordsTheFailingStep) {
    constexpr GLuint unwritten = 0xDEAD;
    // The last row breaks the writer too, so a start that ignored the false answer would report
    // the programs step instead.
    const struct {
        const char* name;
        ProgramIndex broken;  // PROGRAM_COUNT: none
        bool before_answer;
        GlStartStep step;  // of the failure; unread when it starts
    } cases[] = {
        {"all build", PROGRAM_COUNT, true, GlStartStep::programs},
        {"a scene fails", PROGRAM_SPHEREGRID_LIGHTS, true, GlStartStep::programs},
        {"the caller stops it", PROGRAM_WRITER, false, GlStartStep::before_programs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& s : sources) s = valid;
        if (c.broken != PROGRAM_COUNT) sources[c.broken] = broken;
        // The first case leaves real names behind, which would defeat the untouched check of the
        // last one.
        std::fill(std::begin(program_names), std::end(program_names), unwritten);
        before_programs_calls = 0;
        before_programs_answer = c.before_answer;
        GlStartFailure start_failure;
        // A step can take 0 ms, so -1 marks a time that was not written.
        GlStartTimes times{-1, -1};
        const bool started =
            gl_start(platform_gl_lookup, sources, &start_failure, &times, before_programs);
        EXPECT_EQ(before_programs_calls, 1);
        EXPECT_GE(times.entry_points_ms, 0);
        if (c.broken == PROGRAM_COUNT) {
            EXPECT_TRUE(started);
            EXPECT_GE(times.programs_ms, 0);
            for (int i = 0; i < PROGRAM_COUNT; ++i) EXPECT_NE(program_names[i], unwritten) << i;
            continue;
        }
        ASSERT_FALSE(started);
        EXPECT_EQ(start_failure.step, c.step);
        if (c.step == GlStartStep::programs) {
            EXPECT_EQ(start_failure.program.program, c.broken);
            EXPECT_NE(start_failure.program.log.find("nonsense"), std::string::npos)
                << start_failure.program.log;
        } else {
            // Stopped before any program was built.
            for (int i = 0; i < PROGRAM_COUNT; ++i) EXPECT_EQ(program_names[i], unwritten) << i;
        }
    }
}
