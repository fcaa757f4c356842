/*
 * Writes pictures through libpng and sound as a WAV header followed by raw samples. Both writers
 * go through PendingFile: open creates the temporary file, the data is written, and commit closes
 * it and renames it over the target. A return before commit leaves the cleanup to the destructor,
 * so the final name only ever receives a file whose writes and close succeeded.
 */
#include "tools/export/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Output goes to a temporary name beside the target and is renamed into place at the end.
struct PendingFile {
    std::string path, temp;
    std::FILE* file = nullptr;

    explicit PendingFile(const std::string& target) : path(target), temp(target + ".part") {}
    // A file still open here was never committed, so its partial data is removed. commit clears
    // the pointer, which keeps this from closing the file twice or removing anything after the
    // rename.
    ~PendingFile() {
        if (file != nullptr) {
            std::fclose(file);
            std::remove(temp.c_str());
        }
    }
    bool open(std::string* error) {
        file = std::fopen(temp.c_str(), "wb");
        if (file == nullptr) *error = path + ": " + std::strerror(errno);
        return file != nullptr;
    }
    bool commit(std::string* error) {
        // fclose flushes what is still buffered, so a full disk may show only here; its result
        // decides whether the rename happens at all.
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!closed || std::rename(temp.c_str(), path.c_str()) != 0) {
            *error = path + ": " + std::strerror(errno);
            std::remove(temp.c_str());
            return false;
        }
        return true;
    }
};

// Lowest byte first, as WAV wants on any host: 16 becomes 10 00 00 00 in hex.
void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_u16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

}  // namespace

bool write_png(const std::string& path, const unsigned char* pixels, int width, int height,
               int channels, std::string* error) {
    PendingFile out(path);
    if (!out.open(error)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Reached when either structure could not be made; libpng accepts a null png here.
        png_destroy_write_struct(&png, nullptr);
        *error = path + ": out of memory";
        return false;
    }
    // libpng reports errors by jumping back to this point. png and info are set before it and not
    // changed until they are destroyed, so their values still hold after the jump, and no object
    // with a destructor is created in between.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = path + ": cannot write PNG";
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + stride * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::ferror(out.file)) {
        *error = path + ": write error";
        return false;
    }
    return out.commit(error);
}

bool write_wav(const std::string& path, const unsigned char* pcm, size_t bytes, uint32_t rate,
               std::string* error) {
    std::vector<unsigned char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // samples.
    put_u32(header, static_cast<uint32_t>(36 + bytes));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(header, 16);
    put_u16(header, 1);  // PCM
    put_u16(header, 2);  // stereo
    put_u32(header, rate);
    // Bytes a second: two channels of two bytes make 4 a frame, so a rate of 48000 gives 192000.
    put_u32(header, rate * 4);
    put_u16(header, 4);
    put_u16(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put_u32(header, static_cast<uint32_t>(bytes));

    PendingFile out(path);
    if (!out.open(error)) return false;
    if (std::fwrite(header.data(), 1, header.size(), out.file) != header.size() ||
        std::fwrite(pcm, 1, bytes, out.file) != bytes) {
        *error = path + ": write error";
        return false;
    }
    return out.commit(error);
}
