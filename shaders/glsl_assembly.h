// Puts a GLSL source together: `#include "file"` lines are replaced by the named file (found
// beside the including one), so each program receives one complete text while the shared
// building blocks are written once. Used at build time by glsl_assemble and at run time by
// the exporter's shader A/B.
#pragma once

#include <string>
#include <vector>

struct GlslAssembly {
    std::string text;
    std::vector<std::string> files;  // every file read, the top one first
    std::string error;               // one line when the assembly failed
};

// Expands path and everything it includes. The result must start with its version line.
// Returns false (with error set) on an unreadable file, an include cycle or no version line.
bool glsl_assemble(const std::string& path, GlslAssembly* out);
