// libFuzzer target: the exporter's arguments (the input split at NUL bytes into words)
// read into its request record, without rendering anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "direction/timeline.h"
#include "tools/export/request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"vantorel-export"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    const ExportRequest request =
        parse_request(static_cast<int>(words.size()), argv.data(), scene_names);
    // Whatever is accepted can be rendered: a size on the documented range and a frame
    // count within its bound.
    if (request.error.empty()) {
        const bool renders = request.command == Command::frame || request.command == Command::frames ||
                             request.command == Command::video || request.command == Command::bench ||
                             request.command == Command::ab;
        if (renders && (request.width < 1 || request.width > 16384 || request.height < 1 || request.height > 16384))
            __builtin_trap();
        // A part is one of the clip's frames at least.
        if (request.parts != 0 && (request.part < 1 || request.part > request.parts || request.parts > request.frame_count))
            __builtin_trap();
        if (request.command == Command::frames && (request.frame_count < 1 || request.frame_count > FRAMES_MAX))
            __builtin_trap();
    }
    return 0;
}
