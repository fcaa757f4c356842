// The show's programs built at run time from a shaders folder, through the build's
// own assembler, and rebuilt when a file they read changes. A program that fails to build
// leaves the last good one drawing (at first, the one built into the program).
#pragma once

#include <string>
#include <vector>

#include "gl/programs.h"
#include "shaders/glsl_assembly.h"

struct LiveProgram {
    GlslAssembly assembly;  // of the last build tried
    std::string error;      // why the last build failed, in the edited files' lines; empty when it built
};

struct LivePrograms {
    std::string folder;
    LiveProgram programs[PROGRAM_COUNT];
};

extern LivePrograms live_programs;

// Assembles and builds one program from the folder. When it builds, its name replaces the
// old one in program_names (which is deleted); otherwise the old one stays and error says
// why. Returns whether it built.
bool live_program_build(ProgramIndex index);

// Rebuilds, once each, every program that read one of paths (files, or folders for
// everything in them), and every program that failed for want of a file, since a path may
// be that file come back. Returns how many were rebuilt.
int live_programs_rebuild_for(const std::vector<std::string>& paths);

// The folders of every file the programs read, for watching.
std::vector<std::string> live_program_folders();

// Every failed program's caption and mapped log, one after the other; empty when all built.
std::string live_program_errors();

// The path in one spelling: "a/./b/../c" and "a/c" compare equal.
std::string normal_path(const std::string& path);
