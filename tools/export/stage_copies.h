// The stage-skipping copies of the scene programs that `vantorel-export profile` times: each
// is the embedded source with a few PROFILE_ defines after its version line, which the scene
// building blocks honour by replacing one stage's result with a constant.
#pragma once

#include <string>
#include <vector>

struct ProfileStage {
    const char* column;                // the profile table's column
    std::vector<const char*> defines;  // what the copy defines
    const char* needs;                 // a line only scenes with the stage hold; none: all have it
    bool kept_alone;  // the copy keeps only this stage (its share is copy / full), rather than
                      // leaving it out (1 - copy / full)
};

// In the table's order: the primary march (the march-only copy, every other stage skipped),
// the light gather as a whole, the gather's shadow rays, the point lights (their glow in
// the gather and their surface light), the normal, the ambient occlusion and the lamp
// shadow samples.
const std::vector<ProfileStage>& profile_stages();

// The source with one "#define NAME" line for each name right after its first line (the
// version line); the source itself with none.
std::string source_with_defines(const std::string& source, const std::vector<const char*>& defines);

// Whether the scene whose source this is has the stage at all.
bool scene_has_stage(const std::string& source, const ProfileStage& stage);
