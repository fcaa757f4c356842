/*
 * Keeps, for each program, its last assembly and error beside the name in program_names that
 * draws. A build assembles the source, compiles it and swaps the name only on success. The
 * recorded file lists then decide which programs a changed path rebuilds and which folders to
 * watch. live_programs.folder must be set before the first build.
 */
#include "tools/live/live_programs.h"

#include <algorithm>
#include <filesystem>

#include "gl/program_build.h"
#include "tools/live/compile_log.h"
#include "tools/live/live_gl.h"

LivePrograms live_programs;

// Works on the text alone: the disk is not read and symbolic links are not resolved.
std::string normal_path(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

bool live_program_build(ProgramIndex index) {
    LiveProgram& live = live_programs.programs[index];
    // Starts afresh, so files and errors of the previous try do not linger.
    live.assembly = GlslAssembly{};
    if (!glsl_assemble(live_programs.folder + "/" + shader_files[index], &live.assembly)) {
        live.error = live.assembly.error;
        return false;
    }
    const ProgramBuild built = program_build(live.assembly.text.c_str());
    if (!built.linked) {
        live.error = map_compile_log(built.log, live.assembly);
        if (live.error.empty()) live.error = "the program did not link (no log)";
        // A failed link still leaves a program object, which is deleted here while the old one
        // goes on drawing.
        gl_delete_program(built.program);
        return false;
    }
    if (program_names[index] != 0) gl_delete_program(program_names[index]);
    program_names[index] = built.program;
    live.error.clear();
    return true;
}

int live_programs_rebuild_for(const std::vector<std::string>& paths) {
    std::vector<std::string> changed;
    for (const std::string& path : paths) changed.push_back(normal_path(path));
    int rebuilt = 0;
    for (ProgramIndex index : program_build_order) {
        const LiveProgram& live = live_programs.programs[index];
        // Set when assembling failed, so any change is a reason to try again; a compile or link
        // failure waits for one of its own files.
        bool reads = !live.assembly.error.empty();
        for (const std::string& file : live.assembly.files) {
            const std::string normal = normal_path(file);
            // The added slash keeps folder matches whole: "shaders" takes in "shaders/a.glsl" but
            // not "shaders2/a.glsl".
            for (const std::string& path : changed)
                if (normal == path || normal.rfind(normal_path(path + "/"), 0) == 0) reads = true;
        }
        if (!reads) continue;
        live_program_build(index);
        ++rebuilt;
    }
    return rebuilt;
}

std::vector<std::string> live_program_folders() {
    std::vector<std::string> folders;
    for (const LiveProgram& live : live_programs.programs)
        for (const std::string& file : live.assembly.files) {
            const std::string folder = normal_path(std::filesystem::path(file).parent_path().string());
            // Each folder is listed once, in the order first met.
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
    return folders;
}

std::string live_program_errors() {
    std::string errors;
    for (ProgramIndex index : program_build_order) {
        const std::string& error = live_programs.programs[index].error;
        if (error.empty()) continue;
        // Each entry ends with a line break, so this one leaves a blank line between two programs.
        if (!errors.empty()) errors += "\n";
        errors += program_captions[index];
        errors += "\n";
        errors += error;
        if (errors.back() != '\n') errors += "\n";
    }
    return errors;
}
