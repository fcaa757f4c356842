// The spheregrid lights and spherical slicing interleave scenes on the GPU. Whole pictures
// come from the embedded programs the show builds; a probe is the same source with its
// main renamed to sceneMain, followed by a main of the test's that calls the scene's
// functions and writes what they return to a float target.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gl/gl_entry_points.h"
#include "gl/programs.h"
#include "tests/gl_test_context.h"

namespace {

using Vec3 = std::array<float, 3>;

constexpr int W = 32, H = 18;

std::string probe_source(ProgramIndex scene, const std::string& test_main) {
    std::string source = shader_sources[scene];
    source.insert(source.find('\n') + 1, "#define main sceneMain\n");
    return source + "\n#undef main\n"
                    "layout(location=2) uniform vec3 probeA;\n"
                    "layout(location=3) uniform vec3 probeB;\n" +
           test_main;
}

// Probe mains.
const char* const march_probe = R"(
void main()
{
    raydirection = probeB;
    vec3 lastPos;
    fragColor = vec4(march(probeA, probeB, lastPos), map(probeA), 0., 0.);
}
)";

const char* const face_probe = R"(
void main()
{
    fragColor = vec4(closestFacePD(probeA, probeB), 0.);
}
)";

const char* const size_probe = R"(
void main()
{
    fragColor = vec4(sphereSize(probeA), 0., 0., 0.);
}
)";

// Shell k (from the pixel's x) and a spot within its gap (from the pixel's y), along the
// direction probeA; the time's gap width and shell thickness come along.
const char* const gap_probe = R"(
void main()
{
    float I = shellInterleave();
    float T = totalShellDistance();
    float k = floor(gl_FragCoord.x);
    float f = (floor(gl_FragCoord.y) + .5) / iResolution.y;
    vec3 x = normalize(probeA) * (k * T + f * I);
    fragColor = vec4(sphereSlice(x), length(x), I, T);
}
)";

// The least distance over 17 points along z at the pixel's (x, y) spot of [-5, 5]^2.
const char* const floor_probe = R"(
void main()
{
    vec2 xy = gl_FragCoord.xy / iResolution.xy * 10. - 5.;
    float m = 1e9;
    for (int i = 0; i <= 16; i++)
        m = min(m, sphereSlice(vec3(xy, float(i) * .625 - 5.)));
    fragColor = vec4(m);
}
)";

// The scene's own pixel, then the pixel's march repeated: red marks a ray that ends with no
// surface term (past the far limit, or on a flat stretch with no normal), green one on a
// flat stretch, blue the largest difference between the scene's colour and the air light
// alone, (.6, .6, 1) x (gather + gatherB) squared and through tanh.
const char* const air_probe = R"(
void main()
{
    sceneMain();
    vec3 lastPos;
    float an = march(rayorigin, raydirection, lastPos);
    bool far = an >= MARCH_FAR;
    bool noNormal = !far && !normalDefined(calcNormal(rayorigin + an * raydirection));
    vec3 air = vec3(.6, .6, 1.) * (gather + gatherB);
    vec3 diff = abs(fragColor.rgb - tanhSat(air * air));
    fragColor = vec4(far || noNormal ? 1. : 0., noNormal ? 1. : 0.,
                     far || noNormal ? max(diff.r, max(diff.g, diff.b)) : 0., 0.);
}
)";

class SphereScenes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        if (!open_test_gl_context(64, 36, &error)) {
            setup_error = error;
            return;
        }
        for (ProgramIndex scene : {PROGRAM_SPHEREGRID_LIGHTS, PROGRAM_SPHERICAL_SLICING_INTERLEAVE}) {
            if (shader_sources[scene] == nullptr) {
                setup_error += "no source embedded\n";
                return;
            }
            std::string log;
            programs[scene] = build_test_program(shader_sources[scene], &log);
            if (programs[scene] == 0) setup_error += log;
        }
        picture = make_float_target(W, H);
        pixel = make_float_target(1, 1);
    }

    void SetUp() override { ASSERT_TRUE(setup_error.empty()) << setup_error; }

    static std::vector<float> draw(GLuint program, float time, const FloatTarget& target, Vec3 a = {}, Vec3 b = {}) {
        gl.glUseProgram(program);
        gl.glUniform3f(0, float(target.width), float(target.height), 0.f);
        gl.glUniform1f(1, time);
        gl.glUniform3f(2, a[0], a[1], a[2]);
        gl.glUniform3f(3, b[0], b[1], b[2]);
        return draw_and_read(target);
    }

    static std::vector<float> render(ProgramIndex scene, float time) { return draw(programs[scene], time, picture); }

    // Builds a probe once per test binary, keyed by its main.
    static GLuint probe(ProgramIndex scene, const char* test_main) {
        static std::vector<std::pair<std::pair<ProgramIndex, const char*>, GLuint>> built;
        for (const auto& [key, program] : built)
            if (key.first == scene && key.second == test_main) return program;
        std::string log;
        const GLuint program = build_test_program(probe_source(scene, test_main).c_str(), &log);
        EXPECT_NE(program, 0u) << log;
        built.push_back({{scene, test_main}, program});
        return program;
    }

    static inline std::string setup_error;
    static inline GLuint programs[PROGRAM_COUNT] = {};
    static inline FloatTarget picture, pixel;
};

TEST_F(SphereScenes, SourcesStartWithTheirVersionLine) {
    for (ProgramIndex scene : {PROGRAM_SPHEREGRID_LIGHTS, PROGRAM_SPHERICAL_SLICING_INTERLEAVE})
        EXPECT_EQ(std::string(shader_sources[scene]).rfind("#version 430\n", 0), 0u) << program_captions[scene];
}

TEST_F(SphereScenes, TheSameSceneTimeGivesTheSamePicture) {
    for (ProgramIndex scene : {PROGRAM_SPHEREGRID_LIGHTS, PROGRAM_SPHERICAL_SLICING_INTERLEAVE}) {
        const std::vector<float> first = render(scene, 83.25f);
        render(scene, 12.f);  // another frame in between
        EXPECT_EQ(render(scene, 83.25f), first) << program_captions[scene];
    }
}

TEST_F(SphereScenes, PicturesAreNeitherUniformNorNaN) {
    struct Case {
        ProgramIndex scene;
        float time;
    };
    // Scene times the show passes to them (the spheregrid opens the show at 75.85).
    const Case cases[] = {{PROGRAM_SPHEREGRID_LIGHTS, 75.85f},  {PROGRAM_SPHEREGRID_LIGHTS, 89.f},
                          {PROGRAM_SPHEREGRID_LIGHTS, 100.3f},  {PROGRAM_SPHEREGRID_LIGHTS, 171.f},
                          {PROGRAM_SPHEREGRID_LIGHTS, 219.42f}, {PROGRAM_SPHERICAL_SLICING_INTERLEAVE, 55.f},
                          {PROGRAM_SPHERICAL_SLICING_INTERLEAVE, 68.571f}, {PROGRAM_SPHERICAL_SLICING_INTERLEAVE, 81.9f},
                          {PROGRAM_SPHERICAL_SLICING_INTERLEAVE, 230.f}};
    for (const Case& c : cases) {
        const std::vector<float> px = render(c.scene, c.time);
        float lo = 1e9f, hi = -1e9f;
        int bad = 0;
        for (int i = 0; i < W * H; ++i) {
            for (int ch = 0; ch < 3; ++ch) {
                const float v = px[i * 4 + ch];
                if (!std::isfinite(v) || v < 0.f || v > 1.f) ++bad;
            }
            EXPECT_EQ(px[i * 4 + 3], 1.f);
            const float luma = .3f * px[i * 4] + .59f * px[i * 4 + 1] + .11f * px[i * 4 + 2];
            lo = std::min(lo, luma);
            hi = std::max(hi, luma);
        }
        EXPECT_EQ(bad, 0) << program_captions[c.scene] << " at " << c.time;
        EXPECT_GT(hi - lo, .05f) << program_captions[c.scene] << " at " << c.time;
    }
}

TEST_F(SphereScenes, SpheregridEmptyCellsStopARayAtTheirCentre) {
    const GLuint sizes = probe(PROGRAM_SPHEREGRID_LIGHTS, size_probe);
    // No sphere in the origin's cell, nor in cells 1/1.35 or more from the origin.
    for (Vec3 c : {Vec3{0.f, 0.f, 0.f}, Vec3{.75f, 0.f, 0.f}, Vec3{.5f, -.5f, .25f}, Vec3{0.f, 0.f, -1.f}})
        for (float time : {80.f, 170.f})
            EXPECT_EQ(draw(sizes, time, pixel, c)[0], 0.f) << c[0] << "," << c[1] << "," << c[2];
    // The band holds spheres of the full radius somewhere; scan one line of cells through it.
    float largest = 0.f;
    for (int i = 0; i < 40; ++i) largest = std::max(largest, draw(sizes, 80.f, pixel, {.2f + .025f * i, .1f, .05f})[0]);
    EXPECT_GT(largest, 0.f);
    EXPECT_LE(largest, .0175f);

    // A ray grazing the empty origin cell's centre within 5e-6 ends there as a hit.
    const GLuint march = probe(PROGRAM_SPHEREGRID_LIGHTS, march_probe);
    const std::vector<float> out = draw(march, 80.f, pixel, {-.011f, 5e-6f, 0.f}, {1.f, 0.f, 0.f});
    EXPECT_NEAR(out[1], std::hypot(.011f, 5e-6f), 1e-7f);  // the distance to that centre
    EXPECT_NEAR(out[0], .011f, 1e-6f);
}

TEST_F(SphereScenes, SpheregridNeighbourFaceAlongTheRayLine) {
    const GLuint faces = probe(PROGRAM_SPHEREGRID_LIGHTS, face_probe);
    struct Case {
        Vec3 q, rd, face;
    };
    const float s = std::sqrt(.5f);
    const Case cases[] = {
        {{.01f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}},
        {{.01f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}},  // the face behind counts as well
        {{0.f, -.01f, .003f}, {0.f, .6f, -.8f}, {0.f, -1.f, 0.f}},
        {{.002f, .001f, -.011f}, {.1f, .2f, .97f}, {0.f, 0.f, -1.f}},
        {{-.004f, .009f, 0.f}, {-.8f, 0.f, .6f}, {-1.f, 0.f, 0.f}},
        // Ties go to the earlier face of +x, +y, +z, -x, -y, -z.
        {{0.f, 0.f, 0.f}, {s, s, 0.f}, {1.f, 0.f, 0.f}},
        {{0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 1.f}},
        // On the +x face plane with no x motion: 0/0 there, which never wins.
        {{.0125f, .003f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 1.f, 0.f}},
        {{.005f, -.0125f, .002f}, {0.f, 0.f, -1.f}, {0.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = draw(faces, 80.f, pixel, c.q, c.rd);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.face[i]) << c.q[0] << "," << c.q[1] << "," << c.q[2] << " axis " << i;
    }
}

TEST_F(SphereScenes, SlicingGapDistanceIsExactlyTheFloor) {
    const GLuint gaps = probe(PROGRAM_SPHERICAL_SLICING_INTERLEAVE, gap_probe);
    FloatTarget grid = make_float_target(24, 4);  // shells 0 to 23, four spots in each gap
    for (float time : {55.1f, 60.f, 71.3f})
        for (Vec3 dir : {Vec3{1.f, 0.f, 0.f}, Vec3{-.3f, .8f, .5f}}) {
            const std::vector<float> out = draw(gaps, time, grid, dir);
            for (int y = 0; y < 4; ++y)
                for (int k = 0; k < 24; ++k) {
                    const float* v = &out[(y * 24 + k) * 4];
                    const float r = v[1], gap = v[2];
                    ASSERT_GT(gap, 0.f);
                    // The innermost gap: the nearer of its two walls, floored at .005.
                    const float want = k == 0 ? std::min(std::max(.005f, r), std::max(.005f, gap - r)) : .005f;
                    EXPECT_EQ(v[0], want) << "time " << time << " shell " << k << " spot " << y;
                }
        }
    // The origin lies in the innermost gap.
    const GLuint march = probe(PROGRAM_SPHERICAL_SLICING_INTERLEAVE, march_probe);
    EXPECT_EQ(draw(march, 60.f, pixel, {0.f, 0.f, 0.f}, {0.f, 0.f, 1.f})[1], .005f);
}

TEST_F(SphereScenes, SlicingDistanceInsideTheFramesStopsAtMinusFloor) {
    const GLuint floors = probe(PROGRAM_SPHERICAL_SLICING_INTERLEAVE, floor_probe);
    FloatTarget grid = make_float_target(48, 48);
    for (float time : {58.f, 77.7f}) {
        const std::vector<float> out = draw(floors, time, grid);
        float least = 1e9f;
        for (size_t i = 0; i < out.size(); i += 4) least = std::min(least, out[i]);
        EXPECT_EQ(least, -.005f) << time;
    }
}

TEST_F(SphereScenes, RaysWithNoSurfaceTermShowOnlyTheAirLight) {
    // Many slicing rays end inside a frame where the distance is the flat -.005 floor: the
    // four normal probes agree, there is no normal, and only the air light remains.
    const GLuint air = probe(PROGRAM_SPHERICAL_SLICING_INTERLEAVE, air_probe);
    int flat = 0, airy = 0;
    float worst = 0.f;
    for (float time : {60.f, 75.f}) {
        const std::vector<float> out = draw(air, time, picture);
        for (int i = 0; i < W * H; ++i) {
            airy += out[i * 4] > 0.f;
            flat += out[i * 4 + 1] > 0.f;
            worst = std::max(worst, std::isnan(out[i * 4 + 2]) ? 1e9f : out[i * 4 + 2]);
        }
    }
    EXPECT_GT(flat, W * H / 10) << "too few rays on a flat stretch to show the case";
    EXPECT_GT(airy, flat);  // and some rays pass the far limit
    EXPECT_LT(worst, 1e-6f);
    std::printf("slicing: %d of %d rays without a normal, %d past the far limit\n", flat, 2 * W * H, airy - flat);
}

}  // namespace
