#include "tests/png_read.h"

#include <png.h>

namespace {

// Reads the picture begun in image as RGB, or nothing when any of it is missing or broken.
PngPicture finish(png_image& image, bool begun) {
    PngPicture picture;
    if (!begun) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb = std::move(rgb);
    return picture;
}

}  // namespace

PngPicture png_read_file(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return finish(image, png_image_begin_read_from_file(&image, path.c_str()) != 0);
}

PngPicture png_read_bytes(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return finish(image, png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0);
}
