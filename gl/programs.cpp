/*
 * Defines the program tables and builds the programs. The build order is a list of its own, with
 * blur before the bloom copybuffer, while sources, captions and names follow the enum, so entries
 * are looked up by ProgramIndex and not by build position. programs_build walks that list and
 * fills program_names until a program fails to link.
 */
#include "gl/programs.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "gl/program_build.h"

// Both enums follow the one list of scenes, row for row.
#define SCENE_PROGRAM_CHECK(upper, name)                                                \
    static_assert(scene_program_index(SCENE_##upper) == PROGRAM_##upper);             \
    static_assert(map_light_program_index(SCENE_##upper) == PROGRAM_##upper##_MAP_LIGHT); \
    static_assert(lamp_map_program_index(SCENE_##upper) == PROGRAM_##upper##_LAMP_MAP);
// The header's index functions count on from the writer and the blur: with four scenes, scene 0
// has its lamp map program at 6 + 1 + 4 + 0 = 11. Reordering the enum without them stops the
// compile here.
VANTOREL_SCENES(SCENE_PROGRAM_CHECK)
#undef SCENE_PROGRAM_CHECK

const ProgramIndex program_build_order[PROGRAM_COUNT] = {
    PROGRAM_WRITER,
#define SCENE_PROGRAM(upper, name) PROGRAM_##upper,
    VANTOREL_SCENES(SCENE_PROGRAM)
#undef SCENE_PROGRAM
    PROGRAM_BLUR,
    PROGRAM_BLOOM_COPYBUFFER,
    VANTOREL_MAP_LIGHT_PROGRAMS
};

namespace {

// "Error " + a scene's name with spaces for its underscores + the tail, made by the compiler.
template <size_t N>
struct SceneCaption {
    char text[sizeof "Error " - 1 + N - 1 + sizeof " lamp map shader"];
};

template <size_t N>
constexpr SceneCaption<N> scene_caption(const char (&name)[N], std::string_view tail = " shader") {
    SceneCaption<N> caption{};  // zeroed: its last byte ends the text
    const std::string_view head = "Error ";
    size_t k = 0;
    for (const char c : head) caption.text[k++] = c;
    // Stops before the literal's terminating null; mandelbox_fly adds "mandelbox fly".
    for (size_t i = 0; i + 1 < N; ++i) caption.text[k++] = name[i] == '_' ? ' ' : name[i];
    for (const char c : tail) caption.text[k++] = c;
    return caption;
}

#define SCENE_CAPTION(upper, name)                                                   \
    constexpr auto caption_##upper = scene_caption(#name);                            \
    constexpr auto map_light_caption_##upper = scene_caption(#name, " map light shader"); \
    constexpr auto lamp_map_caption_##upper = scene_caption(#name, " lamp map shader");
// These constants have static storage, so the pointers program_captions takes to their text stay
// valid for the whole run.
VANTOREL_SCENES(SCENE_CAPTION)
#undef SCENE_CAPTION

}  // namespace

const char* const program_captions[PROGRAM_COUNT] = {
    "Error writer shader",
#define SCENE_CAPTION(upper, name) caption_##upper.text,
    VANTOREL_SCENES(SCENE_CAPTION)
#undef SCENE_CAPTION
    "Error bloom copybuffer shader",
    "Error blur shader",
#define SCENE_CAPTION(upper, name) map_light_caption_##upper.text,
    VANTOREL_SCENES(SCENE_CAPTION)
#undef SCENE_CAPTION
#define SCENE_CAPTION(upper, name) lamp_map_caption_##upper.text,
    VANTOREL_SCENES(SCENE_CAPTION)
#undef SCENE_CAPTION
};

GLuint program_names[PROGRAM_COUNT];

// failure is written only when a link fails. Names stored before that stay in program_names, and
// entries not reached keep their former values.
bool programs_build(const char* const sources[PROGRAM_COUNT], ProgramBuildFailure* failure) {
    for (ProgramIndex index : program_build_order) {
        ProgramBuild built = program_build(sources[index]);
        if (!built.linked) {
            failure->program = index;
            failure->log = std::move(built.log);
            return false;
        }
        program_names[index] = built.program;
    }
    return true;
}
