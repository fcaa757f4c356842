/*
 * Builds a 44-byte header in memory, then writes it and the samples to the output's stream; the
 * commit comes only after both writes are complete.
 */
#include "tools/export/wav_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>


namespace {

// Least significant byte first, whatever the host's order: 0x01020304 goes out as 04 03 02 01.
void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_u16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

}  // namespace

bool write_wav(OutputFile* out, const unsigned char* pcm, size_t bytes, uint32_t rate, std::string* error) {
    std::vector<unsigned char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows these first 8 bytes: the header's other 36, then the samples.
    put_u32(header, static_cast<uint32_t>(36 + bytes));
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(header, 16);
    put_u16(header, 1);  // PCM
    put_u16(header, 2);  // stereo
    put_u32(header, rate);
    // Bytes a second, at 4 bytes a stereo frame: 48000 gives 192000.
    put_u32(header, rate * 4);
    put_u16(header, 4);
    put_u16(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put_u32(header, static_cast<uint32_t>(bytes));

    std::FILE* stream = output_stream(out, error);
    if (stream == nullptr) return false;
    // Cleared so that a short write which sets no errno is reported as EIO, not as some older
    // error.
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), stream) != header.size() ||
        std::fwrite(pcm, 1, bytes, stream) != bytes) {
        *error = output_error(out->path, errno != 0 ? errno : EIO);
        return false;
    }
    return output_commit(out, error);
}
