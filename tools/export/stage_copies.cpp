/*
 * Holds the table of stages and the text operations that make a scene's source into a copy with
 * stages skipped. A caller walks profile_stages(), asks scene_has_stage() about the source, and
 * builds what source_with_defines() returns. Results can be matched to stages by index, as the
 * table never changes once made.
 */
#include "tools/export/stage_copies.h"

namespace {

constexpr const char* SKIP_GATHER = "PROFILE_SKIP_GATHER";
constexpr const char* SKIP_POINT_LIGHTS = "PROFILE_SKIP_POINT_LIGHTS";
constexpr const char* SKIP_NORMAL = "PROFILE_SKIP_NORMAL";
constexpr const char* SKIP_OCCLUSION = "PROFILE_SKIP_OCCLUSION";
constexpr const char* SKIP_LAMP_SHADOW = "PROFILE_SKIP_LAMP_SHADOW";

}  // namespace

const std::vector<ProfileStage>& profile_stages() {
    static const std::vector<ProfileStage> stages = {
        // Skipping the gather skips its shadows and the point lights' glow with it.
        {"march", {SKIP_GATHER, SKIP_POINT_LIGHTS, SKIP_NORMAL, SKIP_OCCLUSION, SKIP_LAMP_SHADOW}, nullptr, true},
        {"gather", {SKIP_GATHER}, nullptr, false},
        {"gather_shadows", {"PROFILE_SKIP_GATHER_SHADOWS"}, nullptr, false},
        {"point_lights", {SKIP_POINT_LIGHTS}, "#define POINT_LIGHT_GRID ", false},
        {"normal", {SKIP_NORMAL}, nullptr, false},
        {"occlusion", {SKIP_OCCLUSION}, nullptr, false},
        {"lamp_shadow", {SKIP_LAMP_SHADOW}, "#define LAMP_SHADOW_SAMPLES ", false},
    };
    return stages;
}

std::string source_with_defines(const std::string& source, const std::vector<const char*>& defines) {
    std::string lines;
    for (const char* name : defines) lines += std::string("#define ") + name + "\n";
    const size_t first_line_end = source.find('\n');
    // Without a newline the whole source is its first line, so one is added to keep the defines
    // off it.
    if (first_line_end == std::string::npos) return defines.empty() ? source : source + "\n" + lines;
    std::string copy = source;
    copy.insert(first_line_end + 1, lines);
    return copy;
}

bool scene_has_stage(const std::string& source, const ProfileStage& stage) {
    // A plain text search: the spacing must match exactly, but the macro's value is free.
    return stage.needs == nullptr || source.find(stage.needs) != std::string::npos;
}
