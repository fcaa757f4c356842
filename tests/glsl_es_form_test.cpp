// The GLSL ES 3.00 form that the assembler writes for the web build.
#include <gtest/gtest.h>

#include <string>

#include "shaders/glsl_assembly.h"

namespace {

// The spacing varies on purpose: no blank after a layout's bracket, blanks around an equals sign,
// and one between texture and its bracket. The macro runs over three lines, and the word texture
// also stands in a comment and inside longer names.
const char* const DESKTOP =
    "#version 440\n"
    "out vec4 fragColor;\n"
    "layout(location=0)uniform vec3 iResolution;\n"
    "layout(location = 3) uniform int iPass;\n"
    "layout(binding=0) uniform sampler2D iChannel0;\n"
    "layout(binding = 4) uniform sampler2D iRows2;\n"
    "layout(binding=2) uniform highp usampler2D iLampMap;\n"
    "layout(location=1) out vec4 fragRows1;\n"
    "#define TWICE(a) \\\n"
    "    (a + \\\n"
    "     a)\n"
    "vec4 getTexture(vec2 uv) { return texture(iChannel0, uv) + texture (iRows2, uv); }\n"
    "ivec2 size() { return textureSize(iChannel0, 0); }\n"
    "// a texture is read\n";

TEST(GlslEsForm, RewritesWhatGlslEs300LacksAndKeepsTheRest) {
    std::string es, error;
    // Stops the test on a refusal, so that the reason is printed instead of a long text
    // difference.
    ASSERT_TRUE(glsl_es_form(DESKTOP, "PRELUDE\n", &es, &error)) << error;
    // The whole text is compared, so order and blanks count. Locations and units taken off the
    // uniforms move into the two comment lines, and the prelude follows them because the version
    // line must come first. Joining the macro's lines drops each backslash and line end but keeps
    // the indentation, hence the five blanks after TWICE(a).
    EXPECT_EQ(es,
              "#version 300 es\n"
              "// uniform locations: iResolution=0 iPass=3\n"
              "// sampler units: iChannel0=0 iRows2=4 iLampMap=2\n"
              "PRELUDE\n"
              "out vec4 fragColor;\n"
              "uniform vec3 iResolution;\n"
              "uniform int iPass;\n"
              "uniform sampler2D iChannel0;\n"
              "uniform sampler2D iRows2;\n"
              "uniform highp usampler2D iLampMap;\n"
              // Output locations are GLSL ES 3.00 and stay.
              "layout(location=1) out vec4 fragRows1;\n"
              "#define TWICE(a)     (a +      a)\n"
              // Only calls of the built-in texture() read through the legacy clamp; names
              // that begin or end with "texture" stay.
              "vec4 getTexture(vec2 uv) { return legacyClampTexture(iChannel0, uv) + legacyClampTexture (iRows2, uv); }\n"
              "ivec2 size() { return textureSize(iChannel0, 0); }\n"
              "// a texture is read\n");
}

TEST(GlslEsForm, RefusesATextWithoutADesktopVersionLine) {
    // In turn: nothing at all, no version line, a version that is ES already, and a desktop
    // version with no line end after it.
    for (const char* text : {"", "void main() {}\n", "#version 300 es\nvoid main() {}\n", "#version 440"}) {
        std::string es, error;
        EXPECT_FALSE(glsl_es_form(text, "", &es, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
