// Every file the exporter writes goes through here, so none is ever half-written under
// its name and no planted link or shared name can redirect it:
// - a regular file or a new name is written to a temporary created exclusively in the
//   same folder (never through a link), then renamed over the name once complete;
// - a device, FIFO or socket that exists is written into, with no temporary;
// - "-" is standard output.
// An existing regular file that may not be written is refused, as cp would; a folder is
// an error. Every error is "NAME: reason".
#pragma once

#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;        // as given
    std::string target;      // the name the temporary replaces: path, or where its link leads
    std::string temp;        // the temporary, empty when writing into path itself
    std::string write_path;  // what a writer that opens a name itself opens; empty for "-"
    int fd = -1;             // open for writing
    std::FILE* stream = nullptr;
    bool done = false;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards what was not committed
};

bool output_open(const std::string& path, OutputFile* out, std::string* error);

// A stdio stream over the output's descriptor, made on first call; null on failure.
std::FILE* output_stream(OutputFile* out, std::string* error);

// Flushes and closes with every error checked, then renames the temporary into place.
// On failure the temporary is removed.
bool output_commit(OutputFile* out, std::string* error);

// Closes and removes the temporary; nothing is left under any name.
void output_discard(OutputFile* out);

// "NAME: reason" for an error number, NAME being "standard output" for "-".
std::string output_error(const std::string& path, int error_number);
