// Puts a GLSL source together: `#include "file"` lines are replaced by the named file (found
// beside the including one), so each program receives one complete text while the shared
// building blocks are written once. An included file that starts with the top file's own
// version line (a whole program, included by a variant of it) comes in without that line. Used at build time by glsl_assemble and at run time by
// the exporter's shader A/B and the live view, which maps compiler messages back through
// the record of where each assembled line came from.
#pragma once

#include <string>
#include <vector>

// One line of the assembled text: the file it was read from (an index into files) and its
// line number there, counted from 1.
struct GlslSourceLine {
    int file;
    int line;
};

struct GlslAssembly {
    std::string text;
    std::vector<std::string> files;     // every file read, the top one first
    std::vector<GlslSourceLine> lines;  // one for each line of text, in order
    std::string error;                  // one line when the assembly failed
};

// Expands path and everything it includes. The result must start with its version line.
// Returns false (with error set) on an unreadable file, an include cycle or no version line.
bool glsl_assemble(const std::string& path, GlslAssembly* out);

// The GLSL ES 3.00 form of an assembled desktop source, for WebGL2, which has neither
// uniform locations nor sampler bindings in the source: the version line becomes
// "#version 300 es", then two comment lines, "// uniform locations: NAME=N ..." for each
// `layout(location=N)` uniform and "// sampler units: NAME=N ..." for each
// `layout(binding=N)` sampler (the qualifiers are dropped; the host sets both up by name
// from these lines), then prelude (precisions and the legacy-clamp read). Every call of
// texture() reads through legacyClampTexture(), which the prelude defines; continued
// lines (a backslash at the end) are joined.
bool glsl_es_form(const std::string& text, const std::string& prelude, std::string* es_text,
                  std::string* error);
