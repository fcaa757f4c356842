// Programs built from a shaders folder at run time and rebuilt as its files change: the
// last good program keeps drawing through a broken, removed or half-written file, and the
// log names the edited file's own line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "direction/passes.h"
#include "direction/targets.h"
#include "direction/timeline.h"
#include "gl/programs.h"
#include "host/platform.h"
#include "tests/gl_test_context.h"
#include "tools/live/live_gl.h"
#include "tools/live/live_programs.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class LiveReload : public ::testing::Test {
protected:
    fs::path folder;
    fs::path march, fly;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(open_test_gl_context(64, 36, &error)) << error;
        ASSERT_EQ(live_gl_load(platform_gl_lookup), nullptr);
        ProgramBuildFailure failure;
        ASSERT_TRUE(programs_build(shader_sources, &failure)) << failure.log;
        ASSERT_TRUE(targets_init());
        folder = fs::temp_directory_path() / ("live_reload_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::copy(VANTOREL_SHADERS_DIR, folder, fs::copy_options::recursive);
        march = folder / "scenes/common/march.glsl";
        fly = folder / "scenes/mandelbox_fly.glsl";
        live_programs = LivePrograms{};
        live_programs.folder = folder.string();
        for (ProgramIndex index : program_build_order) ASSERT_TRUE(live_program_build(index)) << live_programs.programs[index].error;
        ASSERT_EQ(live_program_errors(), "");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The mandelbox fly scene at one scene time, as its pass draws it.
    std::vector<unsigned char> fly_picture() {
        glViewport(0, 0, 64, 36);
        draw_pass(Pass::scene, FramePlan{0.f, SCENE_MANDELBOX_FLY, 40.f, 0.f}, render_targets,
                  program_names[PROGRAM_MANDELBOX_FLY]);
        int w = 0, h = 0;
        return read_target(Target::scene, 4, &w, &h);
    }
};

TEST_F(LiveReload, BrokenRemovedAndHalfWrittenFilesKeepTheLastGoodProgram) {
    const std::vector<unsigned char> before = fly_picture();
    const std::string original = read(march);
    GLuint scenes[SCENE_COUNT];
    for (int s = 0; s < SCENE_COUNT; ++s) scenes[s] = scene_program(static_cast<Scene>(s));

    struct Case {
        const char* what;
        std::string text;  // empty: the file is removed
        std::string in_log;
    } cases[] = {
        {"syntax error on line 3", "//\n//\nfloat broken = ;\n" + original, march.string() + ":3("},
        {"removed", "", "cannot read " + march.string()},
        // Cut short: the compiler or its preprocessor notices, in the file or after it.
        {"half written", original.substr(0, original.size() / 2), "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text.empty())
            fs::remove(march);
        else
            write(march, c.text);
        // Every scene's three programs read the march through the blocks; nothing else does.
        EXPECT_EQ(live_programs_rebuild_for({march.string()}), 3 * SCENE_COUNT);
        const std::string errors = live_program_errors();
        for (int s = 0; s < SCENE_COUNT; ++s) EXPECT_EQ(scene_program(static_cast<Scene>(s)), scenes[s]);
        EXPECT_NE(errors.find("Error mandelbox fly shader"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.in_log), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Error writer shader"), std::string::npos) << errors;
        EXPECT_EQ(fly_picture(), before);
    }

    // The file back as it was: the programs build again, new ones, drawing the same.
    write(march, original);
    EXPECT_EQ(live_programs_rebuild_for({march.string()}), 3 * SCENE_COUNT);
    EXPECT_EQ(live_program_errors(), "");
    EXPECT_NE(scene_program(SCENE_MANDELBOX_FLY), scenes[SCENE_MANDELBOX_FLY]);
    EXPECT_EQ(fly_picture(), before);
}

TEST_F(LiveReload, AnEditRebuildsOnlyTheProgramsThatReadTheFileAndChangesThePicture) {
    const std::vector<unsigned char> before = fly_picture();
    const GLuint writer = program_names[PROGRAM_WRITER];
    const GLuint lights = program_names[PROGRAM_MANDELBOX_LIGHTS];

    // The fog's colour turned about. The scene's file is read by its own program, its
    // map-light form and its lamp map.
    std::string text = read(fly);
    const std::string fog = "vec3 fogColor = vec3(.3, .4, .9);";
    const size_t fog_at = text.find(fog);
    ASSERT_NE(fog_at, std::string::npos);
    text.replace(fog_at, fog.size(), "vec3 fogColor = vec3(.9, .4, .3);");
    write(fly, text);
    EXPECT_EQ(live_programs_rebuild_for({fly.string()}), 3);
    EXPECT_EQ(live_program_errors(), "");
    EXPECT_NE(fly_picture(), before);
    EXPECT_EQ(program_names[PROGRAM_WRITER], writer);
    EXPECT_EQ(program_names[PROGRAM_MANDELBOX_LIGHTS], lights);

    // Several files at once (a checkout): each program that reads any of them, once.
    EXPECT_EQ(live_programs_rebuild_for({fly.string(), march.string(), (folder / "scenes/common/blocks.glsl").string()}),
              3 * SCENE_COUNT);

    // A file no program reads, and a path spelt another way.
    write(folder / "notes.txt", "x");
    EXPECT_EQ(live_programs_rebuild_for({(folder / "notes.txt").string()}), 0);
    EXPECT_EQ(live_programs_rebuild_for({(folder / "post/../post/writer.glsl").string()}), 1);
    EXPECT_NE(program_names[PROGRAM_WRITER], writer);
}

TEST_F(LiveReload, AProgramMissingItsTopFileComesBackWithIt) {
    const fs::path writer = folder / "post/writer.glsl";
    const std::string original = read(writer);
    fs::remove(writer);
    EXPECT_EQ(live_programs_rebuild_for({writer.string()}), 1);
    EXPECT_NE(live_program_errors().find("cannot read " + writer.string()), std::string::npos);
    write(writer, original);
    // Its file list was lost with the file; any change in the watched folders retries it.
    EXPECT_EQ(live_programs_rebuild_for({writer.string()}), 1);
    EXPECT_EQ(live_program_errors(), "");
}

}  // namespace
