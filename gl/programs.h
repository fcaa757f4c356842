// The shader programs (the writer, one for each scene, the bloom composite, the blur, and
// for each scene its map-light form and its lamp map pass): their source texts, build
// order, captions and names.
#pragma once

#include <cstddef>
#include <string>

#include "gl/gl.h"
#include "gl/scenes.h"

// The map light's programs, in table order after the blur: each scene's map-light form,
// then each scene's lamp map pass, in the order of the list of scenes.
#define MAP_LIGHT_PROGRAM(upper, name) PROGRAM_##upper##_MAP_LIGHT,
#define LAMP_MAP_PROGRAM(upper, name) PROGRAM_##upper##_LAMP_MAP,
#define VANTOREL_MAP_LIGHT_PROGRAMS \
    VANTOREL_SCENES(MAP_LIGHT_PROGRAM) VANTOREL_SCENES(LAMP_MAP_PROGRAM)

// Order of the source table: the scenes' programs in the order of the list of scenes.
enum ProgramIndex {
    PROGRAM_WRITER,
#define SCENE_PROGRAM(upper, name) PROGRAM_##upper,
    VANTOREL_SCENES(SCENE_PROGRAM)
#undef SCENE_PROGRAM
    PROGRAM_BLOOM_COPYBUFFER,
    PROGRAM_BLUR,
    VANTOREL_MAP_LIGHT_PROGRAMS
    PROGRAM_COUNT
};

// The program that draws a scene.
constexpr ProgramIndex scene_program_index(Scene scene) {
    return static_cast<ProgramIndex>(PROGRAM_WRITER + 1 + scene);
}

// The program that draws a scene with the map light (the gather's shadows read from the
// lamp map).
constexpr ProgramIndex map_light_program_index(Scene scene) {
    return static_cast<ProgramIndex>(PROGRAM_BLUR + 1 + scene);
}

// The program that draws a scene's lamp map.
constexpr ProgramIndex lamp_map_program_index(Scene scene) {
    return static_cast<ProgramIndex>(PROGRAM_BLUR + 1 + SCENE_COUNT + scene);
}

// Complete, null-terminated fragment shader texts.
extern const char* const shader_sources[PROGRAM_COUNT];

// Each program's top file, relative to the shaders folder, that its text is assembled from.
extern const char* const shader_files[PROGRAM_COUNT];

// Order in which the programs are built (blur before bloom copybuffer; the map light's
// programs last).
extern const ProgramIndex program_build_order[PROGRAM_COUNT];

// The caption a program's build failure is shown under.
extern const char* const program_captions[PROGRAM_COUNT];

// Program names, indexed like the source table.
extern GLuint program_names[PROGRAM_COUNT];

struct ProgramBuildFailure {
    ProgramIndex program;  // index into the source table
    std::string log;       // its whole log
};

// The most of a failed program's log that a failure message shows: what the show's
// message box has always taken.
constexpr size_t PROGRAM_LOG_SHOWN = 1023;

// Builds every program in build order, stopping at the first whose link status is false;
// its index and its log land in failure.
bool programs_build(const char* const sources[PROGRAM_COUNT], ProgramBuildFailure* failure);
