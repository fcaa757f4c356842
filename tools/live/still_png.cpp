#include "tools/live/still_png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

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
    return true;
}
