// The show's scenes, one row each: the one list that the scene enum, the scene names, the
// scene programs (their place in the programs' table, build order and captions) and the
// build's list of shader files follow.
//
// A row is SCENE(ENUMERATOR, name):
//   name        lower case, digits and underscores; what `vantorel-export --scene` takes;
//               its program's source is shaders/scenes/NAME.glsl and its failure caption
//               "Error NAME shader" with spaces for the underscores
//   ENUMERATOR  the name in upper case: the enum gets SCENE_ENUMERATOR and PROGRAM_ENUMERATOR
// The scenes' programs sit between the writer and the blur programs, in this order.
// shaders/CMakeLists.txt reads the rows from this file: keep each on a line of its own.
#pragma once

#define VANTOREL_SCENES(SCENE)                                        \
    SCENE(MANDELBOX_LIGHTS, mandelbox_lights)                         \
    SCENE(MANDELBOX_FLY, mandelbox_fly)                               \
    SCENE(SPHEREGRID_LIGHTS, spheregrid_lights)                       \
    SCENE(SPHERICAL_SLICING_INTERLEAVE, spherical_slicing_interleave)

enum Scene {
#define SCENE_ENUMERATOR(upper, name) SCENE_##upper,
    VANTOREL_SCENES(SCENE_ENUMERATOR)
#undef SCENE_ENUMERATOR
    SCENE_COUNT
};

inline constexpr const char* scene_names[SCENE_COUNT] = {
#define SCENE_NAME(upper, name) #name,
    VANTOREL_SCENES(SCENE_NAME)
#undef SCENE_NAME
};

// A row's two spellings must be one name: the enumerator is the name in upper case, and
// the name keeps to what a file name, a command-line value and the build's reader take.
constexpr bool scene_row_spelled_alike(const char* upper, const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name, ++upper) {
        const char c = *name;
        const bool lower = c >= 'a' && c <= 'z';
        if (!lower && !(c >= '0' && c <= '9') && c != '_') return false;
        if (*upper != (lower ? static_cast<char>(c - 'a' + 'A') : c)) return false;
    }
    return *upper == '\0';
}

#define SCENE_ROW_CHECK(upper, name)                              \
    static_assert(scene_row_spelled_alike(#upper, #name),         \
                  "gl/scenes.h: in SCENE(" #upper ", " #name "), the enumerator must be the " \
                  "name in upper case, and the name only lower case, digits and underscores");
VANTOREL_SCENES(SCENE_ROW_CHECK)
#undef SCENE_ROW_CHECK
