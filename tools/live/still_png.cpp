#include "tools/live/still_png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>

#if !defined(_WIN32)
#include "tools/common/output_file.h"
#endif

namespace {

void append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::string*>(context);
    bytes->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool write_still_png(const std::string& path, const unsigned char* pixels, int width, int height, int channels,
                     std::string* error) {
    std::string bytes;
    if (stbi_write_png_to_func(append, &bytes, width, height, channels, pixels, width * channels) == 0) {
        *error = path + ": the picture could not be encoded";
        return false;
    }
#if defined(_WIN32)
    // Written whole and checked at the close, so a full disk is not taken for a still.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = path + ": cannot be created";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        *error = path + ": could not be written";
        return false;
    }
#else
    // As the exporter writes its files: whole under the name or not at all, never through a
    // planted link.
    OutputFile out;
    if (!output_open(path, &out, error)) return false;
    std::FILE* stream = output_stream(&out, error);
    if (stream == nullptr) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        *error = output_error(path, errno);
        return false;
    }
    if (!output_commit(&out, error)) return false;
#endif
    return true;
}
