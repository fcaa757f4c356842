/*
 * Encodes pixel rows as a PNG through libpng, whose bytes go by way of sink_write into a stream of
 * the output layer. A libpng error does not return: png_failed jumps back to the setjmp in
 * write_png, which reads the reason kept in the sink. The output is committed only after
 * png_write_end has returned; on an earlier return the OutputFile destructor discards it.
 */
#include "tools/common/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

#include "tools/common/output_file.h"

namespace {

// libpng's own writer keeps no reason for a failed write; this one does.
struct PngSink {
    std::FILE* stream;
    volatile int error_number = 0;  // read after png_error's longjmp
};

void sink_write(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // Cleared so that an errno left by some earlier call is not reported; a short write that sets
    // none becomes EIO.
    errno = 0;
    if (std::fwrite(data, 1, length, sink->stream) != length) {
        sink->error_number = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void sink_flush(png_structp) {}  // the stream is flushed once, when the output is committed

// Failures become the one line the caller prints; libpng itself prints nothing.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

}  // namespace

bool write_png(const std::string& path, const unsigned char* pixels, int width, int height,
               int channels, std::string* error) {
    OutputFile out;
    if (!output_open(path, &out, error)) return false;
    std::FILE* stream = output_stream(&out, error);
    if (stream == nullptr) return false;
    PngSink sink{stream};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = output_error(path, ENOMEM);
        return false;
    }
    // Set before the first call that writes. What is created below has no destructor, so the jump
    // skips no cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = output_error(path, sink.error_number != 0 ? sink.error_number : EIO);
        return false;
    }
    png_set_write_fn(png, &sink, sink_write, sink_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: at width 640 and 3 channels, row 2 starts at byte 3840.
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + stride * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return output_commit(&out, error);
}
