// The two mandelbox scenes, evaluated on the GPU. A probe is the scene's own assembled
// source with its main renamed to scene_main, followed by a main of the test's that calls
// the scene's functions (and, where it needs the per-frame state, scene_main itself) and
// writes what they return to a float target.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gl/gl_entry_points.h"
#include "tests/gl_test_context.h"

namespace {

using Vec3 = std::array<float, 3>;

// The beat grid as the shaders form it in single precision.
const float beat = 60.f / 140.f;
const float period = beat * 8.f;

struct Scene {
    const char* name;
    float grid;           // the light grid runs from -grid to grid in x and z
    int rows;             // lights per grid column
    float carve;          // radius of the ball carved out about the camera
    float scale, minrad2; // fractal constants
    float fold_turn;      // angle step of the turned box fold, 0 for none
};
const Scene lights = {"mandelbox_lights", 10.f, 4, .35f, 3.15f, .15f, 0.f};
const Scene fly = {"mandelbox_fly", 8.f, 3, .5f, 3.f, .2f, .18f};

std::string glsl(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(v));
    return text;
}

std::string glsl(const Vec3& v) { return "vec3(" + glsl(v[0]) + "," + glsl(v[1]) + "," + glsl(v[2]) + ")"; }

std::string glsl_array(const char* name, const std::vector<Vec3>& values) {
    std::string text = "const vec3 " + std::string(name) + "[" + std::to_string(values.size()) + "] = vec3[](";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + glsl(values[i]);
    return text + ");\n";
}

void replace_once(std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(text->find(from, at + 1), std::string::npos) << from;
    text->replace(at, from.size(), to);
}

// The scene's text with its main renamed and the probe appended. With still_lights the
// wave distortion of the point lights is switched off, so a probe point is searched as it
// stands.
std::string probe_source(const Scene& scene, const std::string& probe, bool still_lights = false) {
    std::string text = assembled_source(scene.name);
    EXPECT_FALSE(text.empty()) << scene.name;
    replace_once(&text, "\nvoid main()", "\nvoid scene_main()");
    if (still_lights) replace_once(&text, "#define WAVE_AMP 1.7", "#define WAVE_AMP 0.");
    return text + probe;
}

class MandelboxScenes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        context_open = open_test_gl_context(64, 36, &error);
        context_error = error;
    }
    void SetUp() override { ASSERT_TRUE(context_open) << context_error; }

    static GLuint build(const std::string& source) {
        std::string log;
        const GLuint program = build_test_program(source.c_str(), &log);
        EXPECT_NE(program, 0u) << log;
        return program;
    }

    // Draws program at scene time `time` over a w x h float target; 4 floats a pixel,
    // bottom row first.
    static std::vector<float> run(GLuint program, float time, int w, int h) {
        static std::map<std::pair<int, int>, FloatTarget> targets;
        auto found = targets.find({w, h});
        if (found == targets.end()) found = targets.emplace(std::make_pair(w, h), make_float_target(w, h)).first;
        gl.glUseProgram(program);
        gl.glUniform3f(0, static_cast<float>(w), static_cast<float>(h), 0.f);
        gl.glUniform1f(1, time);
        return draw_and_read(found->second);
    }

    static bool context_open;
    static std::string context_error;
};
bool MandelboxScenes::context_open = false;
std::string MandelboxScenes::context_error;

Vec3 pixel3(const std::vector<float>& pixels, size_t i) { return {pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]}; }

Vec3 normalized(Vec3 v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

void expect_near3(const Vec3& got, const Vec3& want, float tolerance, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " component " << c;
}

// Five pixels in a row; the middle one has the screen point (0, 0), so its ray is the
// camera's forward direction.
const char* state_probe = R"(
void main()
{
    scene_main();
    int i = int(gl_FragCoord.x);
    if (i == 0) fragColor = vec4(PROBE_FIRST, revsaw());
    else if (i == 1) fragColor = vec4(rayorigin, map(rayorigin));
    else if (i == 2) fragColor = vec4(raydirection, 0.);
    else fragColor = vec4(LIGHT_P, 0.);
}
)";

TEST_F(MandelboxScenes, SceneTimeZeroStartsUntwistedWithTheCameraInPlace) {
    // Lights: first value the three twist rates; the camera looks at the origin.
    const GLuint lights_program =
        build(probe_source(lights, "#define PROBE_FIRST ytwist, ztwist, xtwist\n" + std::string(state_probe)));
    ASSERT_NE(lights_program, 0u);
    std::vector<float> px = run(lights_program, 0.f, 5, 1);
    expect_near3(pixel3(px, 0), {0.f, 0.f, 0.f}, 0.f, "twist rates");
    EXPECT_EQ(px[3], 1.f) << "revsaw";
    const Vec3 ro = {4.5f, 3.f, -4.f};
    expect_near3(pixel3(px, 1), ro, 1e-6f, "camera");
    expect_near3(pixel3(px, 2), normalized({-ro[0], -ro[1], -ro[2]}), 1e-6f, "forward");

    // Fly: first value the moving target; the camera aims 2.5 above it.
    const GLuint fly_program = build(probe_source(fly, "#define PROBE_FIRST target\n" + std::string(state_probe)));
    ASSERT_NE(fly_program, 0u);
    px = run(fly_program, 0.f, 5, 1);
    expect_near3(pixel3(px, 0), {0.f, 0.f, 0.f}, 0.f, "target");
    EXPECT_EQ(px[3], 1.f) << "revsaw";
    const Vec3 fly_ro = {3.5f, 2.6f, -2.f};
    expect_near3(pixel3(px, 1), fly_ro, 1e-6f, "camera");
    expect_near3(pixel3(px, 2), normalized({-fly_ro[0], 2.5f - fly_ro[1], -fly_ro[2]}), 1e-6f, "forward");
    expect_near3(pixel3(px, 3), {0.f, 7.f, 0.f}, 1e-6f, "lamp");
}

TEST_F(MandelboxScenes, NothingIsDrawnWithinTheCarveAboutTheCamera) {
    struct Case {
        const Scene* scene;
        std::vector<float> times;
    };
    // The lights scene over the stretches of scene time the show plays; the fly scene while
    // its camera is inside the central cell (up to a scene time of about 12.2 s).
    const Case cases[] = {
        {&lights, {0.f, 27.43f, 34.29f, 41.14f, 48.f, 123.43f, 130.28f, 178.28f, 185.f, 192.f, 336.f, 342.85f}},
        {&fly, {0.f, 3.f, 6.f, 9.f, 12.f}},
    };
    for (const Case& c : cases) {
        const GLuint program = build(probe_source(*c.scene, "#define PROBE_FIRST 0., 0., 0.\n" + std::string(state_probe)));
        ASSERT_NE(program, 0u);
        for (float time : c.times) {
            const std::vector<float> px = run(program, time, 5, 1);
            const Vec3 camera = pixel3(px, 1);
            if (c.scene == &fly) {
                for (float x : camera) ASSERT_LT(std::fabs(x), 10.f) << "camera left the central cell at " << time;
            }
            EXPECT_GE(px[7], c.scene->carve) << c.scene->name << " at scene time " << time;
        }
    }
}

// The mandelbox estimate written out from its definition, for comparison with the shader:
// the fractal of the lights scene takes its input turned by row-vector products, the fly
// scene's turns the clamped vector of its box fold by a column product.
struct Mat3 {
    Vec3 col[3];
};
Mat3 rotate_x(float a) { const float s = std::sin(a), c = std::cos(a); return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}}; }
Mat3 rotate_y(float a) { const float s = std::sin(a), c = std::cos(a); return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}; }
Mat3 rotate_z(float a) { const float s = std::sin(a), c = std::cos(a); return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 row_times(const Vec3& v, const Mat3& m) { return {dot(v, m.col[0]), dot(v, m.col[1]), dot(v, m.col[2])}; }
Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = m.col[0][i] * v[0] + m.col[1][i] * v[1] + m.col[2][i] * v[2];
    return r;
}

float mandelbox_reference(const Scene& scene, Vec3 x) {
    const float min_rad2 = std::clamp(scene.minrad2, 1e-9f, 1.f);
    const float abs_scale_m1 = std::fabs(scene.scale - 1.f);
    const float raised = std::pow(std::fabs(scene.scale), -9.f);
    const float scale = scene.scale / min_rad2;
    std::array<float, 4> p = {x[0], x[1], x[2], 1.f};
    const std::array<float, 4> p0 = p;
    for (int i = 0; i < 5; ++i) {
        Vec3 clamped = {std::clamp(p[0], -1.f, 1.f), std::clamp(p[1], -1.f, 1.f), std::clamp(p[2], -1.f, 1.f)};
        if (scene.fold_turn != 0.f) clamped = times(rotate_x(scene.fold_turn * static_cast<float>(i)), clamped);
        for (int c = 0; c < 3; ++c) p[c] = clamped[c] * 2.f - p[c];
        const float r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        const float factor = std::clamp(std::max(min_rad2 / r2, min_rad2), 0.f, 1.f);
        for (int c = 0; c < 4; ++c) p[c] = p[c] * factor * scale + p0[c];
    }
    return (std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - abs_scale_m1) / p[3] - raised;
}

TEST_F(MandelboxScenes, FractalInputAndFoldsTurnInTheirStatedOrder) {
    const std::vector<Vec3> points = {{.4f, -.3f, .9f},   {1.3f, .2f, -.7f},   {-2.1f, 1.4f, .6f},  {.05f, -1.9f, 1.2f},
                                      {2.6f, -.5f, -2.2f}, {-.8f, -.8f, .3f},   {1.7f, 2.3f, -1.1f}, {-1.2f, .1f, -2.4f}};
    const int n = static_cast<int>(points.size());
    const std::string body = glsl_array("points", points) + R"(
void main()
{
    ytwist = PROBE_TWIST.x; ztwist = PROBE_TWIST.y; xtwist = PROBE_TWIST.z;
    fragColor = vec4(mandelbox(points[int(gl_FragCoord.x)]), 0., 0., 0.);
}
)";
    // Twist rates about y, z and x; zero rates leave only the fixed turn rotate_x(.5).
    const Vec3 twists[] = {{0.f, 0.f, 0.f}, {.25f, .4f, 1.2f}, {-.2f, .3f, -1.1f}};
    for (const Vec3& twist : twists) {
        const GLuint program = build(probe_source(lights, "#define PROBE_TWIST " + glsl(twist) + "\n" + body));
        ASSERT_NE(program, 0u);
        const std::vector<float> px = run(program, 0.f, n, 1);
        for (int i = 0; i < n; ++i) {
            const Vec3& pos = points[i];
            const Vec3 x = row_times(row_times(row_times(row_times(pos, rotate_y(pos[1] * twist[0])), rotate_z(pos[2] * twist[1])),
                                               rotate_x(pos[0] * twist[2])),
                                     rotate_x(.5f));
            const float want = mandelbox_reference(lights, x);
            EXPECT_NEAR(px[4 * i], want, 1e-4f * std::max(1.f, std::fabs(want))) << "lights point " << i << " twist " << twist[2];
        }
    }

    const GLuint program = build(probe_source(fly, glsl_array("points", points) + R"(
void main()
{
    fragColor = vec4(mandelbox(points[int(gl_FragCoord.x)]), 0., 0., 0.);
}
)"));
    ASSERT_NE(program, 0u);
    const std::vector<float> px = run(program, 0.f, n, 1);
    for (int i = 0; i < n; ++i) {
        const float want = mandelbox_reference(fly, points[i]);
        EXPECT_NEAR(px[4 * i], want, 1e-4f * std::max(1.f, std::fabs(want))) << "fly point " << i;
    }
}

// The grid lights in search order, their centres summed from the counters in single
// precision exactly as the scenes produce them.
std::vector<Vec3> grid_centres(const Scene& scene) {
    std::vector<Vec3> centres;
    for (float x = -scene.grid; x <= scene.grid; x += 4.9f)
        for (float y = -scene.grid; y <= scene.grid; y += 5.8f) centres.push_back({x, .5f, y});
    return centres;
}

Vec3 light_colour(const Vec3& centre) {
    const float x = centre[0], y = centre[2];
    return {std::fabs(std::sin(x + y)), std::fabs(std::sin(y - x * 2.2f)), std::fabs(std::cos(2.f * y + x))};
}

// pointlightmap at each probe point: one pixel each, the centre it returns and its
// distance, then its colour.
std::string light_search_probe(const std::vector<Vec3>& points) {
    return glsl_array("points", points) + R"(
void main()
{
    vec3 col, spherep;
    float d = pointlightmap(points[int(gl_FragCoord.x)], col, spherep);
    fragColor = gl_FragCoord.y < 1. ? vec4(spherep, d) : vec4(col, 0.);
}
)";
}

TEST_F(MandelboxScenes, GridCentresAreTheSummedCounters) {
    EXPECT_EQ(grid_centres(lights)[8][0], -0.19999981f) << "third column of the lights grid";
    for (const Scene* scene : {&lights, &fly}) {
        const std::vector<Vec3> centres = grid_centres(*scene);
        ASSERT_EQ(centres.size(), scene == &lights ? 20u : 12u);
        const int n = static_cast<int>(centres.size());
        const GLuint program = build(probe_source(*scene, light_search_probe(centres), true));
        ASSERT_NE(program, 0u);
        const std::vector<float> px = run(program, 1.f, n, 2);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(px[4 * i + c], centres[i][c]) << scene->name << " light " << i;
            EXPECT_LE(px[4 * i + 3], 0.f) << scene->name << " light " << i;
        }
    }
}

// A float m with |a - m| == |b - m| in single precision near the middle of a and b, or NaN
// where the two differences never come out equal.
float exact_midpoint(float a, float b) {
    const float middle = static_cast<float>((static_cast<double>(a) + b) / 2);
    for (float direction : {-1e9f, 1e9f}) {
        float m = middle;
        for (int step = 0; step < 64; ++step, m = std::nextafter(m, direction))
            if (std::fabs(a - m) == std::fabs(b - m)) return m;
    }
    return NAN;
}

TEST_F(MandelboxScenes, TheLowerNumberedLightWinsATie) {
    struct Case {
        const Scene* scene;
        int first, second;  // neighbours along z (numbers n, n + 1) or x (n, n + rows)
    };
    // Pairs whose midpoint is a float (not every pair has one).
    const Case cases[] = {{&lights, 0, 1}, {&lights, 4, 8}, {&lights, 9, 10}, {&lights, 9, 13},
                          {&fly, 0, 1},    {&fly, 3, 6},    {&fly, 4, 5},     {&fly, 4, 7}};
    for (const Case& c : cases) {
        const std::vector<Vec3> centres = grid_centres(*c.scene);
        const Vec3 a = centres[c.first], b = centres[c.second];
        Vec3 tie = a;
        const int axis = a[0] == b[0] ? 2 : 0;
        tie[axis] = exact_midpoint(a[axis], b[axis]);
        ASSERT_FALSE(std::isnan(tie[axis]));
        const GLuint program = build(probe_source(*c.scene, light_search_probe({tie}), true));
        ASSERT_NE(program, 0u);
        const std::vector<float> px = run(program, 1.f, 1, 2);
        expect_near3(pixel3(px, 0), a, 0.f,
                     std::string(c.scene->name) + " tie of lights " + std::to_string(c.first) + " and " + std::to_string(c.second));
    }
}

// The searched point flows through three sine passes; the distance is taken from there.
TEST_F(MandelboxScenes, LightSearchSeesThroughTheFlowingDistortion) {
    const std::vector<Vec3> points = {{.3f, .9f, -1.4f}, {-6.2f, .1f, 4.4f}, {3.3f, 1.7f, 8.1f}, {-9.1f, -.6f, -7.7f}};
    const int n = static_cast<int>(points.size());
    for (const Scene* scene : {&lights, &fly}) {
        const GLuint program = build(probe_source(*scene, light_search_probe(points)));
        ASSERT_NE(program, 0u);
        const std::vector<Vec3> centres = grid_centres(*scene);
        for (float time : {0.f, 37.5f}) {
            const std::vector<float> px = run(program, time, n, 2);
            for (int i = 0; i < n; ++i) {
                Vec3 q = points[i];
                float f = 4.f;
                for (int pass = 0; pass < 3; ++pass) {
                    const Vec3 velocity = {.02f, .5f, -.07f};
                    Vec3 s;
                    for (int c = 0; c < 3; ++c) s[c] = std::sin(q[c] * f - velocity[c] * time * 2.f);
                    for (int c = 0; c < 3; ++c) q[c] += 1.7f * s[(c + 1) % 3] / f;
                    f *= 1.05f;
                }
                float nearest = 1e8f;
                for (const Vec3& centre : centres)
                    nearest = std::min(nearest, std::sqrt(dot({centre[0] - q[0], centre[1] - q[1], centre[2] - q[2]},
                                                              {centre[0] - q[0], centre[1] - q[1], centre[2] - q[2]})));
                EXPECT_NEAR(px[4 * i + 3], nearest, 1e-4f) << scene->name << " point " << i << " at " << time;
            }
        }
    }
}

TEST_F(MandelboxScenes, LightGroupsFlashInTurnOnTheBeat) {
    const std::vector<Vec3> centres = grid_centres(lights);
    const int n = static_cast<int>(centres.size());
    const GLuint program = build(probe_source(lights, light_search_probe(centres), true));
    ASSERT_NE(program, 0u);
    // Times are taken a millisecond after the flash starts: exactly on a multiple of the
    // period, single-precision mod may land just below it, at the end of the last period.
    for (int k : {0, 12, 55}) {
        for (int group = 0; group < 8; ++group) {
            const float start = static_cast<float>(k) * period + static_cast<float>(group) * beat;
            const std::vector<float> full = run(program, start + 1e-3f, n, 2);
            const std::vector<float> dark = run(program, start + 2.6f, n, 2);
            for (int i = 0; i < n; ++i) {
                if (i % 8 != group) continue;
                const std::string what = "light " + std::to_string(i) + " period " + std::to_string(k);
                expect_near3(pixel3(full, n + i), light_colour(centres[i]), 1e-4f, what + " at its flash");
                expect_near3(pixel3(dark, n + i), {0.f, 0.f, 0.f}, 0.f, what + " after its flash");
            }
            if (group == 0) {
                // Lights 0, 8 and 16 at the period start, the two groups after them still dark.
                for (int i = 0; i < n; ++i)
                    if (i % 8 == 1 || i % 8 == 2)
                        expect_near3(pixel3(full, n + i), {0.f, 0.f, 0.f}, 0.f, "light " + std::to_string(i));
            }
        }
    }
}

TEST_F(MandelboxScenes, FlyLightsNeverFlash) {
    const std::vector<Vec3> centres = grid_centres(fly);
    const int n = static_cast<int>(centres.size());
    const GLuint program = build(probe_source(fly, light_search_probe(centres), true));
    ASSERT_NE(program, 0u);
    for (float time : {0.001f, 2.9f, 3.3f, 30.f, 170.f}) {
        const std::vector<float> px = run(program, time, n, 2);
        for (int i = 0; i < n; ++i)
            expect_near3(pixel3(px, n + i), light_colour(centres[i]), 1e-4f, "light " + std::to_string(i));
    }
}

TEST_F(MandelboxScenes, FlyLatticeRepeatsEveryTwentyUnits) {
    // Rows: points in the central cell, two on a lamp lobe axis (lit at scene time 30);
    // columns: the same points moved by whole cells.
    const std::vector<Vec3> shifts = {{0, 0, 0}, {20, 0, 0}, {-40, 20, 0}, {0, -20, 60}, {-180, 0, 140}};
    const int columns = static_cast<int>(shifts.size());
    const GLuint program = build(probe_source(fly, glsl_array("shifts", shifts) + R"(
void main()
{
    scene_main();
    vec3 points[4] = vec3[](vec3(1.3, 2.2, -3.1), vec3(-6.5, -1.7, 4.4),
                            LIGHT_P - 2.5 * LIGHT_DIR2, LIGHT_P - 3. * LIGHT_DIR2);
    vec3 p = points[int(gl_FragCoord.y)] + shifts[int(gl_FragCoord.x)];
    vec3 col, centre;
    float d = pointlightmap(p, col, centre);
    fragColor = vec4(map(p), d, tracelight(p, LIGHT_P), col.x + 2. * col.y + 4. * col.z);
}
)"));
    ASSERT_NE(program, 0u);
    bool lit = false;
    for (float time : {2.f, 30.f, 170.f}) {
        const std::vector<float> px = run(program, time, columns, 4);
        for (int row = 0; row < 4; ++row) {
            const float* base = &px[4 * (row * columns)];
            lit = lit || base[2] > 0.f;
            for (int column = 1; column < columns; ++column) {
                const float* moved = &px[4 * (row * columns + column)];
                for (int v = 0; v < 4; ++v)
                    EXPECT_NEAR(moved[v], base[v], 1e-3f * std::max(1.f, std::fabs(base[v])))
                        << "value " << v << " row " << row << " shift " << column << " time " << time;
            }
        }
    }
    EXPECT_TRUE(lit) << "no probe point was lit, so the lamp fold went unchecked";
}

TEST_F(MandelboxScenes, PicturesAreDeterministicAndNotDegenerate) {
    struct Case {
        const Scene* scene;
        float time;
    };
    const Case cases[] = {{&lights, 30.f}, {&lights, 125.f}, {&lights, 340.f}, {&fly, 30.f}, {&fly, 45.f}, {&fly, 170.f}};
    for (const Case& c : cases) {
        const GLuint program = build(assembled_source(c.scene->name));
        ASSERT_NE(program, 0u);
        const std::vector<float> first = run(program, c.time, 32, 18);
        const std::vector<float> second = run(program, c.time, 32, 18);
        const std::string what = std::string(c.scene->name) + " at " + std::to_string(c.time);
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0) << what;
        float low = 1.f, high = 0.f, sum = 0.f;
        for (size_t i = 0; i < first.size(); ++i) {
            const float v = first[i];
            ASSERT_TRUE(std::isfinite(v)) << what << " value " << i;
            ASSERT_GE(v, 0.f) << what;
            ASSERT_LE(v, 1.f) << what;
            if (i % 4 == 3) {
                EXPECT_EQ(v, 1.f) << what << " alpha";
                continue;
            }
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
        }
        EXPECT_GT(high - low, .2f) << what;
        EXPECT_GT(sum / (32 * 18 * 3), .05f) << what;
    }
}

}  // namespace
