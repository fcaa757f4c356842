// The stage-skipping copies that `vantorel-export profile` times, drawn on the GPU: each
// define must change the picture of every scene that has its stage and of no other, and the
// march-only copy must already leave out everything another copy could.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "tests/gl_test_context.h"
#include "tools/export/stage_copies.h"

namespace {

constexpr int W = 32, H = 18;

// A scene time for each scene at which the show draws it, with surface and air in view.
const float scene_times[SCENE_COUNT] = {34.29f, 32.57f, 82.65f, 60.5f};

class StageCopies : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        context_open = open_test_gl_context(W, H, &error);
        context_error = error;
    }
    void SetUp() override { ASSERT_TRUE(context_open) << context_error; }

    // The scene's picture (floats, bottom row first) drawn by its source with the defines.
    static std::vector<float> picture(int scene, const std::vector<const char*>& defines) {
        const Scene s = static_cast<Scene>(scene);
        return draw(source_with_defines(shader_sources[scene_program_index(s)], defines), s);
    }

    // What a program built from source draws at the scene's time.
    static std::vector<float> draw(const std::string& source, Scene scene) {
        static const FloatTarget target = make_float_target(W, H);
        std::string log;
        const GLuint program = build_test_program(source.c_str(), &log);
        EXPECT_NE(program, 0u) << scene_names[scene] << ": " << log;
        if (program == 0) return {};
        gl.glUseProgram(program);
        gl.glUniform3f(0, static_cast<float>(W), static_cast<float>(H), 0.f);
        gl.glUniform1f(1, scene_times[scene]);
        return draw_and_read(target);
    }

    static bool context_open;
    static std::string context_error;
};

bool StageCopies::context_open = false;
std::string StageCopies::context_error;

const ProfileStage& stage_named(const std::string& column) {
    for (const ProfileStage& stage : profile_stages())
        if (column == stage.column) return stage;
    ADD_FAILURE() << "no stage " << column;
    return profile_stages().front();
}

std::vector<const char*> joined(std::vector<const char*> a, const std::vector<const char*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StageCopySource, DefinesGoRightAfterTheVersionLineAndNothingElseChanges) {
    const std::string source = shader_sources[scene_program_index(SCENE_MANDELBOX_FLY)];
    EXPECT_EQ(source_with_defines(source, {}), source);
    const std::string copy = source_with_defines(source, {"PROFILE_SKIP_NORMAL", "PROFILE_SKIP_GATHER"});
    const std::string added = "#define PROFILE_SKIP_NORMAL\n#define PROFILE_SKIP_GATHER\n";
    ASSERT_EQ(copy.rfind("#version 430\n", 0), 0u);
    EXPECT_EQ(copy.substr(13, added.size()), added);
    EXPECT_EQ(copy.substr(0, 13) + copy.substr(13 + added.size()), source);
}

TEST(StageCopySource, TheStagesEachSceneHas) {
    const struct {
        Scene scene;
        bool point_lights, lamp_shadow;
    } scenes[] = {{SCENE_MANDELBOX_LIGHTS, true, true}, {SCENE_MANDELBOX_FLY, true, true},
                  {SCENE_SPHEREGRID_LIGHTS, false, true}, {SCENE_SPHERICAL_SLICING_INTERLEAVE, false, false}};
    for (const auto& s : scenes) {
        const std::string source = shader_sources[scene_program_index(s.scene)];
        for (const ProfileStage& stage : profile_stages()) {
            const std::string column = stage.column;
            const bool expected = column == "point_lights" ? s.point_lights
                                  : column == "lamp_shadow" ? s.lamp_shadow
                                                             : true;
            EXPECT_EQ(scene_has_stage(source, stage), expected) << scene_names[s.scene] << " " << column;
        }
    }
}

TEST_F(StageCopies, EachCopyChangesThePictureOnlyOfScenesWithItsStage) {
    for (int s = 0; s < SCENE_COUNT; ++s) {
        const std::string source = shader_sources[scene_program_index(static_cast<Scene>(s))];
        const std::vector<float> full = picture(s, {});
        ASSERT_EQ(full.size(), size_t{W * H * 4});
        for (const ProfileStage& stage : profile_stages()) {
            const std::vector<float> copy = picture(s, stage.defines);
            if (scene_has_stage(source, stage))
                EXPECT_NE(copy, full) << scene_names[s] << ": skipping " << stage.column << " changed nothing";
            else
                EXPECT_EQ(copy, full) << scene_names[s] << ": " << stage.column << " is not in the scene";
        }
    }
}

// After the scene's own main has run (the gather included), each pixel's lamp shadow
// samples from its primary march's last position, and the gather.
const char* const shadow_probe = R"(
#undef main
void main()
{
    sceneMain();
    vec3 lastPos;
    march(rayorigin, raydirection, lastPos);
    fragColor = vec4(lampShadow(lastPos, LIGHT_P), gather, 0., 0.);
}
)";

TEST_F(StageCopies, GatherShadowsAreTheGathersAlone) {
    const ProfileStage& shadows = stage_named("gather_shadows");
    for (const Scene scene : {SCENE_MANDELBOX_LIGHTS, SCENE_SPHEREGRID_LIGHTS}) {
        std::vector<float> values[2];
        for (int copy = 0; copy < 2; ++copy) {
            std::vector<const char*> defines = {"main sceneMain"};
            if (copy == 1) defines.insert(defines.end(), shadows.defines.begin(), shadows.defines.end());
            const std::string source =
                source_with_defines(shader_sources[scene_program_index(scene)], defines) + shadow_probe;
            values[copy] = draw(source, scene);
        }
        ASSERT_EQ(values[0].size(), size_t{W * H * 4});
        ASSERT_EQ(values[1].size(), values[0].size());
        int gather_changed = 0;
        for (size_t i = 0; i < values[0].size(); i += 4) {
            // The lamp shadow samples keep their shadow march, whatever the gather did first.
            EXPECT_EQ(values[1][i], values[0][i]) << scene_names[scene] << " pixel " << i / 4;
            gather_changed += values[1][i + 1] != values[0][i + 1];
        }
        EXPECT_GT(gather_changed, 0) << scene_names[scene];
    }
}

TEST_F(StageCopies, TheMarchOnlyCopyLeavesOutEveryOtherStage) {
    const ProfileStage& march = stage_named("march");
    ASSERT_TRUE(march.kept_alone);
    for (int s = 0; s < SCENE_COUNT; ++s) {
        const std::vector<float> march_only = picture(s, march.defines);
        EXPECT_NE(march_only, picture(s, {})) << scene_names[s];
        for (const ProfileStage& stage : profile_stages())
            EXPECT_EQ(picture(s, joined(march.defines, stage.defines)), march_only)
                << scene_names[s] << ": the march-only copy still has " << stage.column;
    }
}

}  // namespace
