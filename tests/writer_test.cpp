// The writer overlay on the GPU, over small atlases made here: flat ones to see where
// text shows at all, and gradients (red = u, green = v across the atlas) to read back which
// atlas coordinate each pixel took.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gl/gl_entry_points.h"
#include "tests/gl_test_context.h"

namespace {

using Vec4 = std::array<float, 4>;

constexpr float FULL_TEXT_TIME = 13.7142857f;
constexpr float HALF_TEXT_TIME = 6.85712857f;

// The text table: atlas, band offset and size in atlas heights, screen units per atlas width.
struct Entry {
    int texture;
    float offset, size, scale;
};
const Entry entries[15] = {
    {0, 0.f, 0.f, 3.f},     {0, 0.f, .13f, 3.f},    {0, .124f, .27f, 2.8f}, {0, .4f, .127f, 3.f},
    {0, .5f, .127f, 3.f},   {0, .624f, .25f, 2.7f}, {1, .58f, .169f, 3.5f}, {1, .748f, .26f, 3.f},
    {1, 0.f, 0.f, 3.f},     {1, 0.f, 0.f, 3.f},     {1, .2f, .2f, 3.5f},    {1, .4f, .19f, 3.5f},
    {0, .76f, .12f, 3.f},   {0, 0.f, .13f, 3.2f},   {0, 0.f, 0.f, 3.f},
};

float vignette(float px, float py) {
    return std::pow(std::max(0.f, std::hypot(px, py) - .5f) / 1.5f, 1.85f);
}

bool in_logo(float px, float py) {
    const float x = px - .98f, y = py + .98f;
    return y >= 0.f && y <= .1f && x >= .24f && x <= .76f;
}

struct Frame {
    int width, height;
    std::vector<float> pixels;  // bottom row first
    Vec4 at(int i, int j) const {
        const float* p = &pixels[(static_cast<size_t>(j) * width + i) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The screen point of a pixel centre: y from -1 to 1, x scaled alike.
    float px(int i) const { return (2.f * i + 1.f - width) / height; }
    float py(int j) const { return (2.f * j + 1.f - height) / height; }
};

// A float RGBA texture filled from a function of the texel centre's (u, v), v = 0 on the
// first row, filtered and clamped as the show's atlases are.
GLuint make_atlas(int size, const std::function<Vec4(float, float)>& texel) {
    std::vector<float> data(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec4 c = texel((x + .5f) / size, (y + .5f) / size);
            std::copy(c.begin(), c.end(), &data[(static_cast<size_t>(y) * size + x) * 4]);
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    return texture;
}

class WriterOverlay : public ::testing::Test {
protected:
    static GLuint program;
    static GLuint clear_atlas, white_atlas, gradient_a, gradient_b;

    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(open_test_gl_context(64, 36, &error)) << error;
        std::string log;
        program = build_test_program(assembled_source("writer").c_str(), &log);
        ASSERT_NE(program, 0u) << log;
        clear_atlas = make_atlas(8, [](float, float) { return Vec4{0, 0, 0, 0}; });
        white_atlas = make_atlas(8, [](float, float) { return Vec4{1, 1, 1, 1}; });
        // Blue tells the atlases apart.
        gradient_a = make_atlas(256, [](float u, float v) { return Vec4{u, v, 0, 1}; });
        gradient_b = make_atlas(256, [](float u, float v) { return Vec4{u, v, 1, 1}; });
    }

    void SetUp() override {
        if (program == 0) GTEST_SKIP() << "no writer program";
    }

    static Frame draw(GLuint atlas_a, GLuint atlas_b, int width, int height, float time, float fade) {
        // One target for each size, kept for the whole run; made before the atlases are
        // bound, since making it binds its own texture.
        static std::map<std::pair<int, int>, FloatTarget> targets;
        auto found = targets.find({width, height});
        if (found == targets.end())
            found = targets.emplace(std::pair{width, height}, make_float_target(width, height)).first;
        gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas_a);
        gl.glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlas_b);
        gl.glUseProgram(program);
        gl.glUniform3f(0, float(width), float(height), 0.f);
        gl.glUniform1f(1, time);
        gl.glUniform1f(2, fade);
        return Frame{width, height, draw_and_read(found->second)};
    }

    // Every pixel outside the logo shows only the vignette: black, at its alpha.
    static void expect_no_text(const Frame& f, const std::string& what) {
        for (int j = 0; j < f.height; ++j)
            for (int i = 0; i < f.width; ++i) {
                if (in_logo(f.px(i), f.py(j))) continue;
                const Vec4 c = f.at(i, j);
                ASSERT_NEAR(c[0], 0.f, 1e-3f) << what << " pixel " << i << "," << j;
                ASSERT_NEAR(c[3], std::min(1.f, vignette(f.px(i), f.py(j))), 1e-3f) << what << " pixel " << i << "," << j;
            }
    }
};
GLuint WriterOverlay::program = 0;
GLuint WriterOverlay::clear_atlas = 0;
GLuint WriterOverlay::white_atlas = 0;
GLuint WriterOverlay::gradient_a = 0;
GLuint WriterOverlay::gradient_b = 0;

float mid_section(int n) { return (n + .5f) * FULL_TEXT_TIME; }

TEST_F(WriterOverlay, WithoutTextTheAlphaIsTheVignette) {
    const Frame f = draw(clear_atlas, clear_atlas, 64, 36, mid_section(0), 0.f);
    for (int j = 0; j < f.height; ++j)
        for (int i = 0; i < f.width; ++i) {
            const Vec4 c = f.at(i, j);
            EXPECT_NEAR(c[0] + c[1] + c[2], 0.f, 1e-6f);
            EXPECT_NEAR(c[3], std::min(1.f, vignette(f.px(i), f.py(j))), 1e-4f) << i << "," << j;
        }
    // The centre is left alone, the corners of the 16:9 frame go black.
    EXPECT_EQ(f.at(31, 17)[3], 0.f);
    EXPECT_EQ(f.at(32, 18)[3], 0.f);
    for (const auto& [i, j] : {std::pair{0, 0}, {63, 0}, {0, 35}, {63, 35}}) EXPECT_GT(f.at(i, j)[3], .99f);
    // Middles of the edges: the top and bottom barely darken, the sides a good deal.
    EXPECT_NEAR(f.at(32, 35)[3], vignette(0.f, 1.f), .02f);
    EXPECT_NEAR(f.at(0, 18)[3], vignette(16.f / 9.f, 0.f), .04f);
}

TEST_F(WriterOverlay, FullFadeCoversTheFrameWithinDistanceTwo) {
    const Frame at_one = draw(clear_atlas, clear_atlas, 64, 36, mid_section(0), 1.f);
    const Frame past_one = draw(clear_atlas, clear_atlas, 64, 36, mid_section(0), 1.111f);
    int beyond_two = 0;
    for (int j = 0; j < 36; ++j)
        for (int i = 0; i < 64; ++i) {
            EXPECT_NEAR(at_one.at(i, j)[3], 1.f, 1e-6f) << i << "," << j;
            const float a = past_one.at(i, j)[3];
            const float v = vignette(past_one.px(i), past_one.py(j));
            if (v <= 1.f) {
                EXPECT_NEAR(a, 1.f, 1e-6f) << i << "," << j;
            } else {
                // Past distance 2 the vignette exceeds 1, and a fade above 1 pulls the alpha
                // a hair under 1: v + (1 - v) * fade.
                ++beyond_two;
                EXPECT_LT(a, 1.f - 1e-4f);
                EXPECT_NEAR(a, v + (1.f - v) * 1.111f, 2e-5f);
            }
        }
    EXPECT_EQ(beyond_two, 4);  // the corner pixels of a 64x36 frame
}

TEST_F(WriterOverlay, EmptyEntriesShowNothingWhateverTheAtlasHolds) {
    for (int n : {0, 8, 9, 14})
        expect_no_text(draw(white_atlas, white_atlas, 64, 36, mid_section(n), 0.f),
                       "entry " + std::to_string(n));
    // The same atlases do show an entry with a band.
    const Frame shown = draw(white_atlas, white_atlas, 64, 36, mid_section(1), 0.f);
    EXPECT_GT(shown.at(32, 18)[0], .99f);
}

TEST_F(WriterOverlay, TextIsInvisibleAtEverySectionBoundary) {
    for (int k = 1; k <= 14; ++k)
        expect_no_text(draw(white_atlas, white_atlas, 64, 36, k * FULL_TEXT_TIME, 0.f),
                       "boundary " + std::to_string(k));
}

// In the middle of a section the swirl is still and the block fully visible: each pixel
// shows the atlas at v = offset + size/2 + bob - q.y/scale, q the point turned by the rocking.
TEST_F(WriterOverlay, EachEntryShowsItsBandOfItsAtlasAtItsScale) {
    for (int n = 0; n < 15; ++n) {
        const Entry& e = entries[n];
        const float t = mid_section(n);
        const Frame f = draw(gradient_a, gradient_b, 64, 36, t, 0.f);
        const float theta = std::cos(t / 6.85f) * .05f;
        float bob = 0;
        for (int k = 0; k < 5; ++k) bob += std::sin(t + .02f * k) * .015f / 5.f;
        int inside = 0, outside = 0;
        for (int j = 0; j < f.height; ++j)
            for (int i = 0; i < f.width; ++i) {
                const float x = f.px(i), y = f.py(j);
                if (std::fabs(x) > 1.f || in_logo(x, y)) continue;
                const float qx = x * std::cos(theta) - y * std::sin(theta);
                const float qy = x * std::sin(theta) + y * std::cos(theta);
                const float band_y = -qy / e.scale + e.size * .5f + bob;  // 0 at the band's top
                const Vec4 c = f.at(i, j);
                // Past the atlas's last row (entry 7) the clamp mixes in the border.
                if (e.offset + band_y > .995f) continue;
                if (band_y > .01f && band_y < e.size - .01f) {
                    ++inside;
                    ASSERT_GT(c[3], .99f) << "entry " << n << " pixel " << i << "," << j;
                    EXPECT_NEAR(c[0], .5f + qx / e.scale, .004f) << "entry " << n;
                    EXPECT_NEAR(c[1], e.offset + band_y, .004f) << "entry " << n;
                    EXPECT_EQ(c[2], float(e.texture)) << "entry " << n;
                } else if (band_y < -.01f || band_y > e.size + .01f) {
                    ++outside;
                    EXPECT_EQ(c[0], 0.f) << "entry " << n << " pixel " << i << "," << j;
                    EXPECT_NEAR(c[3], vignette(x, y), 1e-4f) << "entry " << n;
                }
            }
        if (e.size > 0) {
            EXPECT_GT(inside, 100) << "entry " << n;
        }
        EXPECT_GT(outside, 0) << "entry " << n;
    }
}

// Reference of the swirl as described: twelve sine steps moving both coordinates at once,
// then the constant ripple; the mask falls with the square of the displacement.
std::array<float, 3> turbulence(float px, float py, float time) {
    const float ox = px, oy = py;
    float freq = 15.f;
    for (int j = 0; j < 12; ++j) {
        const float w = std::fabs(std::fmod(time / HALF_TEXT_TIME, 2.f) - 1.f);
        const float amp = std::min(1.f, std::pow(w, 6.f)) * j * 2.f;
        const float sx = std::sin(px * freq - .6f * time * 2.f);
        const float sy = std::sin(py * freq - 1.2f * time * 2.f);
        px += amp * sy / freq;
        py += amp * sx / freq;
        freq *= 1.25f;
    }
    const float l2 = (ox - px) * (ox - px) + (oy - py) * (oy - py);
    py += std::sin(time + px * 16.f) * .0025f;
    return {px, py, 1.f - std::min(1.f, l2 / .025f)};
}

TEST_F(WriterOverlay, TheSwirlTearsTheBlockAsTheSectionTurns) {
    // A fifth of a period from the middle of entry 2: swirl at w = 0.6, window at 0.833.
    const Entry& e = entries[2];
    const float t = 2 * FULL_TEXT_TIME + .4f * HALF_TEXT_TIME;
    const Frame f = draw(gradient_a, gradient_b, 64, 36, t, 0.f);
    const float theta = std::cos(t / 6.85f) * .05f;
    const float window = 1.f - std::pow(std::fabs(std::fmod(t / HALF_TEXT_TIME, 2.f) - 1.f), 3.5f);
    int compared = 0;
    float lowest_mask = 1;
    for (int j = 0; j < f.height; ++j)
        for (int i = 0; i < f.width; ++i) {
            const float x = f.px(i), y = f.py(j);
            if (std::fabs(x) > 1.f) continue;
            const float fx = (x * std::cos(theta) - y * std::sin(theta)) / e.scale + .5f;
            const float fy = -(x * std::sin(theta) + y * std::cos(theta)) / e.scale;
            Vec4 sum{};
            float mask = 0;
            bool clear_of_edges = true;
            for (int k = 0; k < 5; ++k) {
                const float tau = t + .02f * k;
                const auto [tx, ty, m] = turbulence(fx, fy, tau);
                mask += m / 5.f;
                const float by = ty + std::sin(tau) * .015f + e.size * .5f;
                if (by < 0.f || by > e.size) continue;
                // Skip what falls near the atlas's edges, where the border mixes in.
                if (tx < .01f || tx > .99f) clear_of_edges = false;
                sum = {sum[0] + tx / 5.f, sum[1] + (by + e.offset) / 5.f, sum[2], sum[3] + window / 5.f};
            }
            if (!clear_of_edges) continue;
            ++compared;
            lowest_mask = std::min(lowest_mask, mask);
            const float alpha = sum[3] * mask;
            const Vec4 c = f.at(i, j);
            EXPECT_NEAR(c[0], sum[0] * alpha, 3e-3f) << i << "," << j;
            EXPECT_NEAR(c[1], sum[1] * alpha, 3e-3f) << i << "," << j;
            EXPECT_NEAR(c[3], std::max(alpha, vignette(x, y)), 3e-3f) << i << "," << j;
        }
    EXPECT_GT(compared, 500);
    EXPECT_LT(lowest_mask, .9f);  // the swirl does tear parts of the block
}

// The logo strip: atlas B's top tenth, columns .24 to .76, upright and unturned, at
// x 1.22 to 1.74 and y -.98 to -.88; its colour comes out premultiplied by its alpha.
TEST_F(WriterOverlay, LogoSitsInTheLowerRightCorner) {
    const GLuint logo = make_atlas(256, [](float u, float v) { return Vec4{u, v, 1, .75f}; });
    struct Size {
        int width, height, first_column, last_column;
    };
    // Default size; a small 16:9 frame; 4:3, where only the columns from x = 1.22 fit.
    const Size sizes[] = {{1920, 1080, 1619, 1899}, {64, 36, 54, 62}, {48, 36, 46, 47}};
    for (const Size& s : sizes) {
        const Frame f = draw(clear_atlas, logo, s.width, s.height, mid_section(0) + 2.f, 0.f);
        int first = s.width, last = -1, bottom = s.height, top = -1;
        for (int j = 0; j < f.height; ++j)
            for (int i = 0; i < f.width; ++i) {
                const float x = f.px(i), y = f.py(j);
                const Vec4 c = f.at(i, j);
                if (!in_logo(x, y)) {
                    ASSERT_EQ(c[2], 0.f) << s.width << "x" << s.height << " " << i << "," << j;
                    continue;
                }
                first = std::min(first, i);
                last = std::max(last, i);
                bottom = std::min(bottom, j);
                top = std::max(top, j);
                const float u = x - .98f, v = .1f - (y + .98f);
                if (v < 1.f / 256) continue;  // the top row mixes with the clamp's border
                ASSERT_NEAR(c[0], u * .75f, 2e-3f) << i << "," << j;
                ASSERT_NEAR(c[1], v * .75f, 2e-3f) << i << "," << j;
                ASSERT_NEAR(c[2], .75f, 1e-4f);
                ASSERT_NEAR(c[3], std::max(.75f, vignette(x, y)), 1e-4f);
            }
        EXPECT_EQ(first, s.first_column) << s.width << "x" << s.height;
        EXPECT_EQ(last, s.last_column) << s.width << "x" << s.height;
        if (s.width == 1920) {
            EXPECT_EQ(bottom, 11);
            EXPECT_EQ(top, 64);
        }
    }
    glDeleteTextures(1, &logo);
}

}  // namespace
