// vantorel-export as a user calls it.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
    int code;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Result run(const std::string& args, const std::string& input = "") {
    const std::string base = ::testing::TempDir() + "export_" + std::to_string(getpid());
    std::string command = std::string(VANTOREL_EXPORT) + " " + args + " >" + base + ".out 2>" + base + ".err";
    if (!input.empty()) {
        std::ofstream(base + ".in") << input;
        command += " <" + base + ".in";
    }
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), slurp(base + ".out"), slurp(base + ".err")};
}

bool png_size(const std::string& path, png_uint_32* width, png_uint_32* height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);  // reads every row
        *width = png_get_image_width(png, info);
        *height = png_get_image_height(png, info);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

std::string temp(const std::string& name) { return ::testing::TempDir() + std::to_string(getpid()) + name; }

}  // namespace

TEST(Export, FrameWritesAPictureOfTheGivenSize) {
    const std::string path = temp("_frame.png");
    const Result r = run("frame --time 5 --size 64x36 -o " + path);
    ASSERT_EQ(r.code, 0) << r.err;
    png_uint_32 w = 0, h = 0;
    ASSERT_TRUE(png_size(path, &w, &h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 36u);

    const Result glow = run("frame --time 5 --size 64x36 --target glow -o " + path);
    ASSERT_EQ(glow.code, 0) << glow.err;
    ASSERT_TRUE(png_size(path, &w, &h));
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 9u);
}

TEST(Export, BadInputGetsOneLineAndNonZero) {
    const std::string path = temp("_bad.png");
    const char* const cases[] = {
        "frame --time 5 --size 64x36 --target nowhere -o ",
        "frame --time 5 --size 0x36 -o ",
        "frame --time 5 --size -64x36 -o ",
        "frame --time 5 --size 64 -o ",
        "frame --time five --size 64x36 -o ",
        "frame --time 5 --scene no_such_scene --scene-time 3 -o ",
        "frame --time 5 --scene mandelbox_fly -o ",
        "frame --time 5 --size 64x36 --frobnicate 1 -o ",
        "frames --from 3 --to 1 --fps 1 -o ",
        "frames --from 0 --to 1 --fps 0 -o ",
        "atlas c -o ",
        "teleport -o ",
    };
    for (const char* args : cases) {
        const Result r = run(std::string(args) + path);
        EXPECT_NE(r.code, 0) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_NE(access(path.c_str(), F_OK), 0) << args << " left a file";
    }
}

TEST(Export, UnwritablePathLeavesNothingBehind) {
    const char* const targets[] = {"/proc/no/such/place/x.png", "/nonexistent_dir/x.png"};
    for (const char* target : targets) {
        const Result r = run(std::string("atlas a -o ") + target);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A folder where the file should go: the write fails and no partial file stays.
    const std::string dir = temp("_is_a_dir.png");
    mkdir(dir.c_str(), 0755);
    const Result r = run("atlas b -o " + dir);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(access((dir + ".part").c_str(), F_OK), 0);
    rmdir(dir.c_str());
}

TEST(Export, FramesWritesNumberedPicturesWithProgress) {
    const std::string dir = temp("_frames");
    const Result r = run("frames --from 0.42 --to 1.42 --fps 2 --size 32x18 -o " + dir);
    ASSERT_EQ(r.code, 0) << r.err;
    png_uint_32 w = 0, h = 0;
    for (const char* name : {"/frame_00000.png", "/frame_00001.png", "/frame_00002.png"}) {
        ASSERT_TRUE(png_size(dir + name, &w, &h)) << name;
        EXPECT_EQ(w, 32u);
    }
    EXPECT_NE(access((dir + "/frame_00003.png").c_str(), F_OK), 0);
    EXPECT_NE(r.err.find("3/3"), std::string::npos) << r.err;
}

TEST(Export, TimelineFromArgumentsAndStdin) {
    const Result args = run("timeline 0.42 140");
    ASSERT_EQ(args.code, 0) << args.err;
    EXPECT_EQ(args.out,
              "0.419999987 spheregrid_lights 75.8485336 0.953333318\n"
              "140 mandelbox_lights 44 0\n");
    const Result piped = run("timeline", "0.42\n\n140\n");
    EXPECT_EQ(piped.out, args.out);
    EXPECT_NE(run("timeline 12abc").code, 0);
}

TEST(Export, AudioAndAtlasFiles) {
    const std::string wav = temp("_track.wav");
    ASSERT_EQ(run("audio -o " + wav).code, 0);
    const std::string bytes = slurp(wav);
    ASSERT_EQ(bytes.size(), 44u + 34653256u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    std::remove(wav.c_str());

    const std::string atlas = temp("_atlas.png");
    ASSERT_EQ(run("atlas a -o " + atlas).code, 0);
    png_uint_32 w = 0, h = 0;
    ASSERT_TRUE(png_size(atlas, &w, &h));
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 1024u);
}
