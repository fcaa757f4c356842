// The scene building blocks on the GPU: tests/glsl/block_probe.glsl includes them under the
// macros of a scene variant and evaluates one block per draw into a 1x1 float target; the
// results are compared with values worked out here from the blocks' definitions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "direction/targets.h"
#include "gl/gl_entry_points.h"
#include "host/platform.h"
#include "tests/gl_test_context.h"

namespace {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// Scene macros of the two families of variants, with the values the references need.
struct Variant {
    const char* defines;
    float light_s, cone, amt, falloff, blob;
    float envelope_beats;  // period of the beat envelope in tracelight
    float gather_step, jitter;
};

// Mandelbox-like: argument-less envelope, lamp fold, clamped march step, jitter, lamp
// shadow samples, a per-sample gather hook, slab box, four-argument occlusion.
const Variant folded{
    "#define LIGHT_S .15\n#define LIGHT_CONE .15\n#define LIGHT_AMT 10.\n"
    "#define LIGHT_FALLOFF 20.\n#define LIGHT_BLOB_AMT 5.\n#define LIGHT_REPEAT vec3(20)\n"
    "#define SHADOW_STEPS 150\n#define SHADOW_HIT .001\n#define NORMAL_EPS 5e-5\n"
    "#define MARCH_STEPS 225\n#define MARCH_HIT .001\n#define MARCH_FAR 19.\n"
    "#define MARCH_STEP_LIMIT .5\n#define GATHER_STEP .4\n#define GATHER_JITTER .05\n"
    "#define GATHER_SAMPLE_EXTRA(s, rd) recordSample(s, rd)\n"
    "#define LAMP_SHADOW_SAMPLES 7\n#define LAMP_SHADOW_GAIN 3.\n"
    "#define ROTATE_X_ANGLE\n#define ROTATE_Z_TIMED\n#define USE_SPHERE\n#define USE_BOX_SLAB\n",
    .15f, .15f, 10.f, 20.f, 5.f, 8.f, .4f, .05f};

// Sphere-like: envelope with a beat argument, plain march step, no jitter, rounded box,
// two-argument occlusion, and every rotation form.
const Variant plain{
    "#define LIGHT_S .01\n#define LIGHT_CONE .2\n#define LIGHT_AMT 2.5\n"
    "#define LIGHT_FALLOFF 17.\n#define LIGHT_BLOB_AMT 3.\n#define LIGHT_ENVELOPE revsaw(8.)\n"
    "#define REVSAW_WITH_BEATS\n#define SHADOW_STEPS 120\n#define SHADOW_HIT 1e-5\n"
    "#define NORMAL_EPS 1e-4\n#define MARCH_STEPS 2000\n#define MARCH_HIT .005\n"
    "#define MARCH_FAR 10.\n#define GATHER_STEP .3\n"
    "#define AO_DIST .05\n#define AO_FALLOFF .2\n#define AO_LOW .05\n#define rounding .005\n"
    "#define ROTATE_X_ANGLE\n#define ROTATE_Y_ANGLE\n#define ROTATE_Z_ANGLE\n"
    "#define ROTATE_X_TIMED\n#define ROTATE_Z_TIMED\n#define USE_SPHERE\n#define USE_BOX_ROUNDED\n",
    .01f, .2f, 2.5f, 17.f, 3.f, 8.f, .3f, 0.f};

enum Probe {
    HASH, REVSAW, ROTATE, SHAPES, TRACELIGHT, LAMP_RIG, MARCH, NORMAL, OCCLUSION, GATHER,
    LAMP_SHADOW, LOOK_AT, TANH, SCREEN_POINT
};

enum Field { EMPTY, HALF_SPACE, CONSTANT };

struct Args {
    Vec4 a{}, b{}, c{}, d{};
    Field field = EMPTY;
    Vec4 field_param{};
    float time = 0.f;
};

// --- references, in single precision like the shaders -------------------------------

const float beat = 60.f / 140.f;
const float period8 = beat * 8.f;

float fract(float x) { return x - std::floor(x); }
float mod(float x, float y) { return x - y * std::floor(x / y); }
float smoothstep01(float x) {
    const float c = std::fmin(std::fmax(x, 0.f), 1.f);
    return c * c * (3.f - 2.f * c);
}
float mix(float a, float b, float t) { return a + (b - a) * t; }

float hash_ref(float p) {
    float a[3];
    for (float& v : a) v = fract(p * .1031f);
    const float dt = a[0] * (a[1] + 19.19f) + a[1] * (a[2] + 19.19f) + a[2] * (a[0] + 19.19f);
    for (float& v : a) v += dt;
    return fract((a[0] + a[1]) * a[2]);
}

// hash with every step rounded to single precision on its own, in the order written: each
// product goes through double (exact there) and is rounded before it is added, so the host
// compiler cannot fuse it into the sum.
float hash_strict(float p) {
    const auto mul = [](float x, float y) { return static_cast<float>(double(x) * double(y)); };
    const float a = fract(mul(p, .1031f));
    const float b = a + 19.19f;
    const float dt = (mul(a, b) + mul(a, b)) + mul(a, b);
    const float c = a + dt;
    return fract(mul(c + c, c));
}

float revsaw_ref(float time, float w) { return smoothstep01(1.f - mod(time, w) / w); }

Vec3 sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add(Vec3 a, Vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 scale(Vec3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalize(Vec3 a) { return scale(a, 1.f / length(a)); }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Unshadowed lamp light at p from a lamp at l with the lobes along the axes.
float tracelight_ref(const Variant& v, float time, Vec3 p, Vec3 l) {
    const float r = revsaw_ref(time, v.envelope_beats * beat);
    const float reach = mix(v.falloff / 2.f, v.falloff, r);
    float strength = mix(v.amt / 2.f, v.amt, r);
    const Vec3 to_lamp = sub(l, p);
    const float d = length(to_lamp);
    if (d > reach) return 0.f;
    const Vec3 w = normalize(to_lamp);
    float lobes = 0.f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) lobes += std::fmax(0.f, -sign * w[axis] - (1.f - v.cone));
    strength *= lobes;
    const float f = 1.f - std::fmin(reach, d) / reach;
    return f * f * strength;
}

// Rotation matrix times vector, from the column table.
Vec3 rotate_ref(int axis, float angle, Vec3 v) {
    const float s = std::sin(angle), c = std::cos(angle);
    if (axis == 0) return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
    if (axis == 1) return {c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]};
    return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

// --- GPU side ----------------------------------------------------------------------

std::string read_text(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string probe_source(const Variant& v) {
    std::string source = read_text(BLOCK_PROBE_SOURCE);
    const size_t first_line_end = source.find('\n');
    if (first_line_end == std::string::npos) return {};
    source.insert(first_line_end + 1, v.defines);
    return source;
}

// The probes' GL context and glUniform4f, which the entry-point table leaves out: null, with
// the reason in setup_error, when the context cannot be opened.
PFNGLUNIFORM4FPROC open_probe_context(std::string* setup_error) {
    if (!open_test_gl_context(64, 36, setup_error)) return nullptr;
    return reinterpret_cast<PFNGLUNIFORM4FPROC>(platform_gl_lookup("glUniform4f"));
}

class Blocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        uniform4f = open_probe_context(&setup_error);
        if (uniform4f == nullptr) return;
        for (const Variant* v : {&folded, &plain}) {
            std::string log;
            const GLuint program = build_test_program(probe_source(*v).c_str(), &log);
            if (program == 0) setup_error += log;
            (v == &folded ? folded_program : plain_program) = program;
        }
        pixel = make_float_target(1, 1);
        quad = make_float_target(4, 2);
    }

    void SetUp() override { ASSERT_TRUE(setup_error.empty()) << setup_error; }

    static GLuint program_of(const Variant& v) { return &v == &folded ? folded_program : plain_program; }

    static void set_uniforms(const Variant& v, Probe probe, const Args& args, const FloatTarget& t) {
        gl.glUseProgram(program_of(v));
        gl.glUniform3f(0, float(t.width), float(t.height), 0.f);
        gl.glUniform1f(1, args.time);
        gl.glUniform1i(2, probe);
        const Vec4* vectors[] = {&args.a, &args.b, &args.c, &args.d};
        for (int i = 0; i < 4; ++i)
            uniform4f(3 + i, (*vectors[i])[0], (*vectors[i])[1], (*vectors[i])[2], (*vectors[i])[3]);
        gl.glUniform1i(7, args.field);
        uniform4f(8, args.field_param[0], args.field_param[1], args.field_param[2], args.field_param[3]);
    }

    static Vec4 eval(const Variant& v, Probe probe, const Args& args) {
        set_uniforms(v, probe, args, pixel);
        const std::vector<float> out = draw_and_read(pixel);
        return {out[0], out[1], out[2], out[3]};
    }

    static std::vector<float> eval_quad(const Variant& v, Probe probe, const Args& args) {
        set_uniforms(v, probe, args, quad);
        return draw_and_read(quad);
    }

    static inline std::string setup_error;
    static inline GLuint folded_program = 0, plain_program = 0;
    static inline FloatTarget pixel, quad;
    static inline PFNGLUNIFORM4FPROC uniform4f = nullptr;
};

Vec4 v4(Vec3 v, float w = 0.f) { return {v[0], v[1], v[2], w}; }

void expect_near3(Vec4 got, Vec3 want, float tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

// --- tests ---------------------------------------------------------------------------

TEST_F(Blocks, HashIsZeroAtZeroAndFollowsItsDefinition) {
    EXPECT_EQ(eval(folded, HASH, {.a = {0.f}})[0], 0.f);
    for (float p : {1.f, 2.f, 3.f, 4.f, 7.235792f, 28.943168f, .25f, -3.5f, 1234.5f}) {
        const float got = eval(folded, HASH, {.a = {p}})[0];
        EXPECT_NEAR(got, hash_ref(p), 1e-3f) << p;
        EXPECT_GE(got, 0.f) << p;
        EXPECT_LT(got, 1.f) << p;
    }
}

// The gather's jitter is hash(x + y * -x) of the pixel centre, and hash keeps only the low
// bits of a product near a few thousand: a compiler that regroups or fuses its steps moves
// the jitter of about a third of the pixels by up to 2e-3, and the pixels where a shadow ray
// grazes the lattice then come out otherwise than on another driver. Every step rounded as
// written gives the same bits everywhere.
TEST_F(Blocks, HashRoundsEveryStepAsWrittenAtThePixelJitterInputs) {
    int differing = 0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 48; ++x) {
            const float fx = float(x) + .5f, fy = float(y) + .5f;
            const float p = fx + fy * -fx;  // exact: a quarter-integer well below 2^22
            const float got = eval(folded, HASH, {.a = {p}})[0];
            if (got != hash_strict(p) && ++differing <= 5)
                ADD_FAILURE() << "hash(" << p << ") = " << got << ", strictly " << hash_strict(p);
        }
    EXPECT_EQ(differing, 0) << "of the 1296 pixel centres of a 48 x 27 picture";
}

TEST_F(Blocks, RevsawIsOneJustAfterWholePeriodsAndNearZeroJustBefore) {
    // Not exactly on the multiples: single-precision mod may land just below one there.
    struct Case {
        const Variant* variant;
        float beats;
    };
    for (const Case c : {Case{&folded, 8.f}, Case{&plain, 2.f}, Case{&plain, 4.f}, Case{&plain, 8.f}}) {
        const float w = c.beats * beat;
        for (int n : {1, 2, 25, -3}) {
            const float after = eval(*c.variant, REVSAW, {.a = {c.beats}, .time = n * w + 2e-3f})[0];
            const float before = eval(*c.variant, REVSAW, {.a = {c.beats}, .time = n * w - 2e-3f})[0];
            EXPECT_GT(after, .999f) << c.beats << " beats, period " << n;
            EXPECT_LT(before, 1e-4f) << c.beats << " beats, period " << n;
        }
        for (float time : {.3f * w, .77f * w, -.4f * w, 80.1f}) {
            EXPECT_NEAR(eval(*c.variant, REVSAW, {.a = {c.beats}, .time = time})[0], revsaw_ref(time, w), 2e-5f)
                << c.beats << " beats at " << time;
        }
    }
    EXPECT_NEAR(period8, 3.4285714f, 1e-6f);
}

TEST_F(Blocks, RotationsMatchTheirColumns) {
    const Vec3 v = {1.f, -2.f, 3.f};
    for (int axis = 0; axis < 3; ++axis) {
        expect_near3(eval(plain, ROTATE, {.a = {.7f, float(axis)}, .b = v4(v)}), rotate_ref(axis, .7f, v), 1e-5f,
                     "angle form, axis " + std::to_string(axis));
    }
    expect_near3(eval(folded, ROTATE, {.a = {-1.2f, 0.f}, .b = v4(v)}), rotate_ref(0, -1.2f, v), 1e-5f, "x");
    // The forms without an argument turn at .142 and .167 radians per second of scene time.
    const float time = 37.5f;
    expect_near3(eval(plain, ROTATE, {.a = {0.f, 0.f, 1.f}, .b = v4(v), .time = time}),
                 rotate_ref(0, time * .142f, v), 1e-4f, "timed x");
    expect_near3(eval(plain, ROTATE, {.a = {0.f, 2.f, 1.f}, .b = v4(v), .time = time}),
                 rotate_ref(2, time * .167f, v), 1e-4f, "timed z");
    expect_near3(eval(folded, ROTATE, {.a = {0.f, 2.f, 1.f}, .b = v4(v), .time = time}),
                 rotate_ref(2, time * .167f, v), 1e-4f, "timed z, folded variant");
}

TEST_F(Blocks, LampRigAxesAreTheColumnsOfTheRigMatrix) {
    struct Case {
        float a, b, time;
        bool timed;
    };
    for (const Case c : {Case{.7f, 1.3f, 0.f, false}, Case{0.f, 0.f, 21.f, true}}) {
        const float ax = c.timed ? c.time * .142f : c.a;
        const float az = c.timed ? c.time * .167f : c.b;
        for (int i = 0; i < 3; ++i) {
            Vec3 unit{};
            unit[i] = 1.f;
            const Vec3 want = rotate_ref(0, ax, rotate_ref(2, az, unit));
            expect_near3(eval(plain, LAMP_RIG, {.a = {c.a, c.b, c.timed ? 1.f : 0.f, float(i)}, .time = c.time}),
                         want, 1e-5f, "LIGHT_DIR" + std::to_string(i + 1));
        }
    }
}

TEST_F(Blocks, SphereAndBoxDistances) {
    EXPECT_NEAR(eval(plain, SHAPES, {.a = {3.f, 4.f, 0.f, 1.f}})[0], 4.f, 1e-6f);
    struct Case {
        Vec3 p;
        float slab;
    };
    for (const Case c : {Case{{0.f, 0.f, 0.f}, -2.f}, Case{{0.f, 5.f, 0.f}, 3.f}, Case{{25.f, 6.f, 0.f}, std::sqrt(41.f)},
                         Case{{-30.f, 1.f, 30.f}, std::sqrt(200.f)}, Case{{19.f, 0.f, -3.f}, -1.f}}) {
        EXPECT_NEAR(eval(folded, SHAPES, {.a = v4(c.p)})[1], c.slab, 1e-5f) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    }
    // Rounded box of half-size .0125 with .005 rounding: flat faces, rounded corners.
    const Vec4 half = {.0125f, .0125f, .0125f, 0.f};
    const float corner = std::sqrt(3.f) * .0125f - .005f;
    struct Rounded {
        Vec3 p;
        float want;
    };
    for (const Rounded c : {Rounded{{0.f, 0.f, 0.f}, -.0125f}, Rounded{{.02f, 0.f, 0.f}, .0075f},
                            Rounded{{0.f, -.011f, 0.f}, -.0015f}, Rounded{{.02f, .02f, .02f}, corner}}) {
        EXPECT_NEAR(eval(plain, SHAPES, {.a = v4(c.p), .b = half})[1], c.want, 1e-6f) << c.p[0] << "," << c.p[1];
    }
}

TEST_F(Blocks, TracelightAlongALobeAxisFallsOffWithTheSquareOfTheDistance) {
    // Lamp and points stay inside the 20-unit cell about the origin, where the fold of the
    // folded variant changes nothing.
    const Vec3 lamp = {.5f, -1.f, 1.5f};
    const Vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Variant* v : {&folded, &plain}) {
        const float w = v->envelope_beats * beat;
        // Full reach and strength just after a period starts; close to half just before.
        for (float time : {5.f * w + 1e-3f, 6.f * w - 1e-3f, 5.5f * w}) {
            const float r = revsaw_ref(time, w);
            const float reach = mix(v->falloff / 2.f, v->falloff, r);
            const float strength = mix(v->amt / 2.f, v->amt, r);
            for (const Vec3& axis : axes) {
                const float d = .4f * reach;
                const Vec3 p = add(lamp, scale(axis, d));
                const float f = 1.f - d / reach;
                const float want = f * f * strength * v->cone;
                EXPECT_NEAR(eval(*v, TRACELIGHT, {.a = v4(p), .b = v4(lamp), .time = time})[0], want, 2e-4f * want)
                    << "time " << time << " axis " << axis[0] << axis[1] << axis[2];
            }
        }
    }
    // Full and half: the envelope really swings between the two.
    const float w = 8.f * beat;
    const Vec3 p = add(lamp, {-4.f, 0.f, 0.f});
    const float full = eval(folded, TRACELIGHT, {.a = v4(p), .b = v4(lamp), .time = 3.f * w + 1e-3f})[0];
    const float low = eval(folded, TRACELIGHT, {.a = v4(p), .b = v4(lamp), .time = 3.f * w - 1e-3f})[0];
    EXPECT_NEAR(full, (1.f - 4.f / 20.f) * (1.f - 4.f / 20.f) * 10.f * .15f, 1e-4f);
    EXPECT_NEAR(low, (1.f - 4.f / 10.f) * (1.f - 4.f / 10.f) * 5.f * .15f, 1e-4f);
}

TEST_F(Blocks, TracelightIsZeroBeyondTheReachAndOutsideEveryLobe) {
    const Vec3 lamp = {-5.f, 1.f, 0.f};
    for (const Variant* v : {&folded, &plain}) {
        // Late in a period the reach is a little over half the falloff, so the points
        // stay inside the folded variant's cell.
        const float w = v->envelope_beats * beat;
        const float time = 4.f * w - .2f;
        const float reach = mix(v->falloff / 2.f, v->falloff, revsaw_ref(time, w));
        const Vec3 inside = add(lamp, {reach - .05f, 0.f, 0.f});
        const Vec3 beyond = add(lamp, {reach + .05f, 0.f, 0.f});
        EXPECT_GT(eval(*v, TRACELIGHT, {.a = v4(inside), .b = v4(lamp), .time = time})[0], 0.f);
        EXPECT_EQ(eval(*v, TRACELIGHT, {.a = v4(beyond), .b = v4(lamp), .time = time})[0], 0.f);
        // Along the diagonal every axis is 54.7 degrees off, outside cones this narrow.
        const Vec3 diagonal = add(lamp, {1.f, 1.f, 1.f});
        EXPECT_EQ(eval(*v, TRACELIGHT, {.a = v4(diagonal), .b = v4(lamp), .time = time})[0], 0.f);
    }
}

TEST_F(Blocks, TracelightFoldsThePointIntoTheLampCell) {
    const Vec3 lamp = {1.f, 2.f, 3.f};
    const Vec3 p = {4.f, 2.f, 3.f};
    const float here = eval(folded, TRACELIGHT, {.a = v4(p), .b = v4(lamp), .time = 1.f})[0];
    const float there = eval(folded, TRACELIGHT, {.a = v4(add(p, {20.f, -40.f, 60.f})), .b = v4(lamp), .time = 1.f})[0];
    EXPECT_GT(here, 0.f);
    EXPECT_NEAR(there, here, 1e-5f);
    // Without the fold a point 20 away along the same lobe gets less light.
    EXPECT_LT(eval(plain, TRACELIGHT, {.a = v4(add(p, {20.f, 0.f, 0.f})), .b = v4(lamp), .time = 1.f})[0],
              eval(plain, TRACELIGHT, {.a = v4(p), .b = v4(lamp), .time = 1.f})[0]);
}

TEST_F(Blocks, ASurfaceBeyondTheLampStillShadows) {
    const Vec3 lamp = {1.f, 2.f, 3.f};
    const Vec3 p = add(lamp, {-3.f, 0.f, 0.f});  // on the -x lobe; the shadow march goes +x
    for (const Variant* v : {&folded, &plain}) {
        // Solid where x > lamp.x + 1: past the lamp, on the line from p through it.
        const Args beyond{.a = v4(p), .b = v4(lamp), .field = HALF_SPACE, .field_param = {-1.f, 0.f, 0.f, -(lamp[0] + 1.f)},
                          .time = 1.f};
        // Solid where x < p.x - 1: behind p, off the march.
        const Args behind{.a = v4(p), .b = v4(lamp), .field = HALF_SPACE, .field_param = {1.f, 0.f, 0.f, p[0] - 1.f},
                          .time = 1.f};
        EXPECT_EQ(eval(*v, TRACELIGHT, beyond)[0], 0.f);
        EXPECT_NEAR(eval(*v, TRACELIGHT, behind)[0], tracelight_ref(*v, 1.f, p, lamp), 1e-4f);
        EXPECT_GT(tracelight_ref(*v, 1.f, p, lamp), 0.f);
    }
}

TEST_F(Blocks, MarchStepRulesLastPositionAndFarLimit) {
    const Vec4 ro = {0.f, 0.f, 0.f}, rd = {0.f, 0.f, 1.f};
    const Vec4 wall = {0.f, 0.f, -1.f, -1.f};  // solid for z > 1
    // Clamped steps of .5: the last position is the sample at .5.
    const Vec4 clamped = eval(folded, MARCH, {.a = ro, .b = rd, .field = HALF_SPACE, .field_param = wall});
    EXPECT_FLOAT_EQ(clamped[0], 1.f);
    expect_near3({clamped[1], clamped[2], clamped[3]}, {0.f, 0.f, .5f}, 1e-6f, "clamped last position");
    // Plain steps reach the wall in one step; the last position is the camera.
    const Vec4 plain_hit = eval(plain, MARCH, {.a = ro, .b = rd, .field = HALF_SPACE, .field_param = wall});
    EXPECT_FLOAT_EQ(plain_hit[0], 1.f);
    expect_near3({plain_hit[1], plain_hit[2], plain_hit[3]}, {0.f, 0.f, 0.f}, 0.f, "plain last position");
    // Open space: the march stops on the first step past the far limit.
    EXPECT_FLOAT_EQ(eval(folded, MARCH, {.a = ro, .b = rd})[0], 19.5f);
    EXPECT_FLOAT_EQ(eval(plain, MARCH, {.a = ro, .b = rd})[0], 1000.f);
    // A budget that runs out below the far limit: 225 steps of .01.
    const Vec4 spent = eval(folded, MARCH, {.a = ro, .b = rd, .field = CONSTANT, .field_param = {.01f}});
    EXPECT_NEAR(spent[0], 2.25f, 1e-4f);
    EXPECT_LT(spent[0], 19.f);
    EXPECT_NEAR(spent[3], spent[0] - .01f, 1e-4f);
}

TEST_F(Blocks, NormalOfAPlaneAndNoNormalOnAFlatStretch) {
    for (const Variant* v : {&folded, &plain}) {
        const Vec3 n = normalize({.3f, .8f, -.5f});
        const Vec4 plane = eval(*v, NORMAL, {.a = {.2f, .1f, .3f}, .field = HALF_SPACE, .field_param = v4(n, .05f)});
        expect_near3(plane, n, 1e-3f, "plane normal");
        EXPECT_EQ(plane[3], 1.f);
        // All four probes equal: the gradient sum is the zero vector, and so is the result.
        for (float level : {-.005f, 0.f, .3f}) {
            const Vec4 flat = eval(*v, NORMAL, {.a = {1.f, 2.f, 3.f}, .field = CONSTANT, .field_param = {level}});
            for (int i = 0; i < 3; ++i) EXPECT_EQ(flat[i], 0.f) << "level " << level;
            EXPECT_EQ(flat[3], 0.f) << "level " << level;
        }
    }
}

TEST_F(Blocks, AmbientOcclusionTapsFollowTheNormal) {
    float hash_sum = 0.f;
    for (int i = 0; i < 5; ++i) hash_sum += hash_ref(float(i));
    const Vec4 p = {0.f, 0.f, 0.f}, up = {0.f, 1.f, 0.f};
    struct Case {
        const Variant* variant;
        float D, F, low;
    };
    for (const Case c : {Case{&folded, .2f, .2f, 0.f}, Case{&folded, .3f, 50.f, 0.f}, Case{&plain, .05f, .2f, .05f}}) {
        Vec4 n = up;
        n[3] = c.F;
        Vec4 at = p;
        at[3] = c.D;
        // Open above at full distance: nothing occludes.
        EXPECT_NEAR(eval(*c.variant, OCCLUSION, {.a = at, .b = n, .field = HALF_SPACE, .field_param = {0.f, 1.f, 0.f, 0.f}})[0],
                    1.f, 1e-5f);
        // A field at half the true distance: every tap counts half its length.
        const float half = std::fmin(std::fmax(1.f - .5f * c.F * hash_sum / 5.f, c.low), 1.f);
        EXPECT_NEAR(eval(*c.variant, OCCLUSION, {.a = at, .b = n, .field = HALF_SPACE, .field_param = {0.f, .5f, 0.f, 0.f}})[0],
                    half, 1e-4f)
            << c.D << " " << c.F;
        // Buried: the taps count their full length.
        const float buried = std::fmin(std::fmax(1.f - c.F * hash_sum / 5.f, c.low), 1.f);
        EXPECT_NEAR(eval(*c.variant, OCCLUSION, {.a = at, .b = n, .field = CONSTANT, .field_param = {-1.f}})[0], buried, 1e-4f)
            << c.D << " " << c.F;
    }
}

TEST_F(Blocks, LightGatherSamplesWithTheJitterTwice) {
    const Vec3 ro = {0.f, 0.f, 0.f}, rd = {0.f, 0.f, 1.f};
    const float an = 3.f;
    struct Case {
        const Variant* variant;
        Vec3 lamp;
    };
    // Lamp on the ray (lit by the z lobes both sides), far behind (glow only), far ahead.
    for (const Case c : {Case{&folded, {0.f, 0.f, 1.f}}, Case{&plain, {0.f, 0.f, 1.f}}, Case{&folded, {0.f, 0.f, -40.f}},
                         Case{&folded, {0.f, 0.f, 100.f}}, Case{&plain, {.1f, 0.f, 1.5f}}}) {
        const Variant& v = *c.variant;
        const float time = 2.f;
        // One pixel: gl_FragCoord is (.5, .5).
        const float j = v.jitter > 0.f ? hash_ref(.5f + .5f * -.5f) * v.jitter : 0.f;
        float gather = 0.f, glow = 0.f;
        int samples = 0;
        for (float t = j; t < an; t += v.gather_step) {
            const Vec3 s = add(ro, scale(rd, t + j));
            gather += tracelight_ref(v, time, s, c.lamp) * v.gather_step;
            if (dot(sub(s, c.lamp), rd) > 0.f) {
                const Vec3 to_lamp = sub(c.lamp, s);
                glow += v.blob * std::tanh(v.light_s / dot(to_lamp, to_lamp)) * v.gather_step;
            }
            ++samples;
        }
        const Vec4 got = eval(v, GATHER, {.a = v4(ro, an), .b = v4(rd), .c = v4(c.lamp), .time = time});
        const std::string what = "lamp z " + std::to_string(c.lamp[2]);
        EXPECT_NEAR(got[0], gather, 1e-4f * std::fmax(1.f, gather)) << what;
        EXPECT_NEAR(got[1], glow, 1e-4f * std::fmax(1.f, glow)) << what;
        if (&v == &folded) {
            EXPECT_EQ(got[2], float(samples)) << what;
            EXPECT_NEAR(got[3], 2.f * j, 1e-6f) << what;
        }
    }
}

TEST_F(Blocks, LampShadowSamplesAverageTheLampMovedAlongTheDiagonal) {
    const Vec3 lamp = {1.f, 2.f, 3.f};
    const Vec3 from = add(lamp, {0.f, -2.5f, 0.f});
    const float time = 9.f;
    float sum = 0.f;
    for (int j = 0; j < 7; ++j) {
        const float h = hash_ref(7.235792f * float(j));
        sum += std::tanh(tracelight_ref(folded, time, from, add(lamp, {h * .15f, h * .15f, h * .15f})) * 3.f);
    }
    const float got = eval(folded, LAMP_SHADOW, {.a = v4(from), .b = v4(lamp), .time = time})[0];
    EXPECT_NEAR(got, sum / 7.f, 1e-4f);
    EXPECT_GT(got, 0.f);
    // A wall between the point and the lamp shadows every sample.
    EXPECT_EQ(eval(folded, LAMP_SHADOW,
                   {.a = v4(from), .b = v4(lamp), .field = HALF_SPACE, .field_param = {0.f, -1.f, 0.f, -(from[1] + 1.f)}, .time = time})[0],
              0.f);
}

TEST_F(Blocks, LookAtCameraRay) {
    const Vec3 ro = {1.f, 2.f, 3.f}, aim = {0.f, .5f, 0.f}, up = normalize({.3f, 1.f, 0.f});
    const float k = .9f, px = .3f, py = -.2f;
    const Vec3 f = normalize(sub(aim, ro));
    const Vec3 r = normalize(cross(f, up));
    const Vec3 u = normalize(cross(r, f));
    const Vec3 rd = normalize(add(add(scale(r, px), scale(u, py)), scale(f, k)));
    const Args args{.a = v4(ro, k), .b = v4(aim), .c = v4(up), .d = {px, py, 0.f}};
    expect_near3(eval(plain, LOOK_AT, args), rd, 1e-5f, "ray");
    Args forward = args;
    forward.d[2] = 1.f;
    expect_near3(eval(plain, LOOK_AT, forward), f, 1e-5f, "forward");
}

TEST_F(Blocks, TanhSaturatesAtLargeArguments) {
    const Vec4 got = eval(plain, TANH, {.a = {1e30f, -1e30f, 90.f, .5f}});
    EXPECT_EQ(got[0], 1.f);
    EXPECT_EQ(got[1], -1.f);
    EXPECT_EQ(got[2], 1.f);
    EXPECT_NEAR(got[3], std::tanh(.5f), 1e-6f);
    EXPECT_EQ(eval(plain, TANH, {.a = {15.f}})[0], 1.f);
}

TEST_F(Blocks, ScreenPointOfPixelCentres) {
    // 4 x 2 pixels: no centre on p.x = 0; the middle columns lie at +-1/height.
    const std::vector<float> out = eval_quad(plain, SCREEN_POINT, {});
    const float xs[] = {-1.5f, -.5f, .5f, 1.5f}, ys[] = {-.5f, .5f};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out[(y * 4 + x) * 4 + 0], xs[x]) << x << "," << y;
            EXPECT_EQ(out[(y * 4 + x) * 4 + 1], ys[y]) << x << "," << y;
        }
}

// --- the lamp map --------------------------------------------------------------------
//
// tests/glsl/lamp_map_scene.glsl: a lamp with a turned rig and a field of a ball, a wall
// and a hollow sphere about the lamp. lamp_map_pass_probe.glsl draws its lamp map into the
// show's own lamp map target; lamp_map_probe.glsl then gives the exact and the map light at
// a point.

constexpr float LAMP_MAP_CONE = .2f;  // LIGHT_CONE of the test scene
constexpr float RIG_X = .7f, RIG_Z = 1.3f;
const Vec3 map_lamp = {.5f, -1.f, 1.5f};

// A vector of the lamp's frame (its lobe axes) in the world.
Vec3 lamp_frame(Vec3 v) { return rotate_ref(0, RIG_X, rotate_ref(2, RIG_Z, v)); }

enum FieldPart { BALL = 1, WALL = 2, SHELL = 4 };

struct LampScene {
    int parts = 0;
    Vec4 ball{}, wall{};
    float shell = 0.f;
};

// Solid where the lamp-frame coordinate along axis, times sign, exceeds 5.
Vec4 wall_beyond(int axis, float sign) {
    Vec3 e{};
    e[axis] = sign;
    const Vec3 n = lamp_frame(e);
    return v4(n, dot(map_lamp, n) + 5.f);
}

class LampMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        uniform4f = open_probe_context(&setup_error);
        if (uniform4f == nullptr) return;
        std::string light_log, pass_log;
        light_program = build_test_program(read_text(LAMP_MAP_PROBE_SOURCE).c_str(), &light_log);
        pass_program = build_test_program(read_text(LAMP_MAP_PASS_PROBE_SOURCE).c_str(), &pass_log);
        if (light_program == 0) setup_error += "lamp_map_probe.glsl: " + light_log;
        if (pass_program == 0) setup_error += "lamp_map_pass_probe.glsl: " + pass_log;
        pixel = make_float_target(1, 1);
    }

    void SetUp() override { ASSERT_TRUE(setup_error.empty()) << setup_error; }

    static void set_scene(GLuint program, const LampScene& scene, Vec3 point) {
        gl.glUseProgram(program);
        gl.glUniform1f(1, 0.f);
        uniform4f(2, map_lamp[0], map_lamp[1], map_lamp[2], 0.f);
        uniform4f(3, RIG_X, RIG_Z, 0.f, 0.f);
        gl.glUniform1i(4, scene.parts);
        uniform4f(5, scene.ball[0], scene.ball[1], scene.ball[2], scene.ball[3]);
        uniform4f(6, scene.wall[0], scene.wall[1], scene.wall[2], scene.wall[3]);
        gl.glUniform1f(7, scene.shell);
        uniform4f(8, point[0], point[1], point[2], 0.f);
    }

    // The lamp map pass of the scene into the show's lamp map at face size face; its texels
    // read back, bottom row first.
    static std::vector<GLuint> draw_map(const LampScene& scene, int face) {
        if (!lamp_map_init(face)) return {};
        set_scene(pass_program, scene, {});
        gl.glUniform3f(0, float(3 * face), float(2 * face), 0.f);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, render_targets.lamp_map_framebuffer);
        glViewport(0, 0, 3 * face, 2 * face);
        glDisable(GL_BLEND);
        glRects(-1, -1, 1, 1);
        std::vector<GLuint> texels(static_cast<size_t>(6 * face * face));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, 3 * face, 2 * face, GL_RED_INTEGER, GL_UNSIGNED_INT, texels.data());
        return texels;
    }

    // Exact light, map light and unshadowed light at point, with the map last drawn.
    static Vec4 light_at(const LampScene& scene, Vec3 point) {
        gl.glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, render_targets.lamp_map);
        set_scene(light_program, scene, point);
        gl.glUniform3f(0, 1.f, 1.f, 0.f);
        const std::vector<float> out = draw_and_read(pixel);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl.glActiveTexture(GL_TEXTURE0);
        return {out[0], out[1], out[2], out[3]};
    }

    static inline std::string setup_error;
    static inline GLuint light_program = 0, pass_program = 0;
    static inline FloatTarget pixel;
    static inline PFNGLUNIFORM4FPROC uniform4f = nullptr;
};

// Points on the lobes, each lit or shadowed alike by the exact light and the map light: in
// plain view, before and behind a ball, and with a ball or a wall on the far side of the
// lamp (the shadow ray runs on past the lamp). Every line through the lamp used here but
// the wall's own keeps its distance from the wall, so that only what a case names meets it.
TEST_F(LampMap, TheMapLightShadowsWhereTheExactLightDoes) {
    // A ball off the +z axis: a lookup on the -z face that forgot to mirror its face
    // coordinates onto the +z face would miss it.
    const Vec4 ball = v4(add(map_lamp, lamp_frame({0.f, .5f, 2.5f})), .4f);
    const LampScene ball_only{BALL, ball, {}};
    const LampScene wall_past_x{WALL, {}, wall_beyond(0, 1.f)};   // solid where x > 5 (lamp frame)
    const LampScene wall_before_x{WALL, {}, wall_beyond(0, -1.f)};  // solid where x < -5
    const LampScene ball_and_wall{BALL | WALL, ball, wall_beyond(0, 1.f)};
    struct Case {
        const char* name;
        const LampScene* scene;
        Vec3 direction;  // from the lamp, in its frame
        float distance;
        bool lit;
    };
    const Case cases[] = {
        {"in plain view on the +y lobe", &ball_and_wall, {0.f, 1.f, .15f}, 3.f, true},
        {"between the lamp and the ball", &ball_and_wall, {0.f, .2f, 1.f}, 1.5f, true},
        {"behind the ball", &ball_and_wall, {0.f, .2f, 1.f}, 4.f, false},
        {"behind where the ball is not", &wall_past_x, {0.f, .2f, 1.f}, 4.f, true},
        {"the ball on the far side of the lamp", &ball_only, {0.f, -.2f, -1.f}, 3.f, false},
        {"nothing on the far side of the lamp", &wall_past_x, {0.f, -.2f, -1.f}, 3.f, true},
        {"the wall on the far side of the lamp", &wall_past_x, {-1.f, .1f, .12f}, 3.f, false},
        {"the wall behind the point", &wall_before_x, {-1.f, .1f, .12f}, 3.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(draw_map(*c.scene, LAMP_MAP_FACE).empty());
        const Vec3 point = add(map_lamp, scale(lamp_frame(normalize(c.direction)), c.distance));
        const Vec4 got = light_at(*c.scene, point);
        ASSERT_GT(got[2], 0.f) << "the point is outside every lobe";
        if (c.lit) {
            EXPECT_EQ(got[0], got[2]) << "exact";
            EXPECT_EQ(got[1], got[2]) << "map";
        } else {
            EXPECT_EQ(got[0], 0.f) << "exact";
            EXPECT_EQ(got[1], 0.f) << "map";
        }
    }
    ASSERT_TRUE(lamp_map_init(LAMP_MAP_FACE));
}

// Inside a hollow sphere about the lamp every direction meets it at its radius: the texels
// within a lobe's cone hold that distance, those past the cone's edge (by the two texels
// the lookup may weigh) hold no hit, on each of the six faces.
TEST_F(LampMap, ThePassMarchesTheDirectionsOfTheLobesAndNoOthers) {
    const float radius = 3.f;
    const int face = 16;
    const std::vector<GLuint> texels = draw_map({SHELL, {}, {}, radius}, face);
    ASSERT_EQ(texels.size(), size_t(6 * face * face));
    const float c = 1.f - LAMP_MAP_CONE;
    const float reach = std::sqrt(1.f - c * c) / c;  // the cone's radius on a face's plane
    const float extent = std::fmin(1.f, reach);
    const float margin = 4.f * extent / face;
    uint32_t no_hit = 0;
    const float none = 1e30f;
    std::memcpy(&no_hit, &none, sizeof no_hit);
    int inside[6] = {}, outside[6] = {};
    for (int y = 0; y < 2 * face; ++y)
        for (int x = 0; x < 3 * face; ++x) {
            const int k = x / face + (y < face ? 0 : 3);
            const float s = ((x % face) + .5f) / face * 2.f - 1.f, t = ((y % face) + .5f) / face * 2.f - 1.f;
            const float r = std::hypot(s, t) * extent;
            const GLuint bits = texels[static_cast<size_t>(y) * 3 * face + x];
            float d = 0.f;
            std::memcpy(&d, &bits, sizeof d);
            if (r <= reach) {
                ++inside[k];
                EXPECT_NEAR(d, radius, 1e-4f) << "face " << k << " texel " << x << "," << y;
            } else if (r > reach + margin) {
                ++outside[k];
                EXPECT_EQ(bits, no_hit) << "face " << k << " texel " << x << "," << y << ": " << d;
            }
        }
    for (int k = 0; k < 6; ++k) {
        EXPECT_GT(inside[k], 0) << k;
        EXPECT_GT(outside[k], 0) << k;
    }
    ASSERT_TRUE(lamp_map_init(LAMP_MAP_FACE));
}

}  // namespace
