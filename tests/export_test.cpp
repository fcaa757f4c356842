// vantorel-export as a user calls it, and its command line read on its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "direction/timeline.h"
#include "tests/child_process.h"
#include "tests/png_read.h"
#include "tools/export/picture_compare.h"
#include "tools/export/request.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

extern char** environ;

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// The 44-byte header and then 8,663,314 stereo frames of two 16-bit samples, 4 bytes a frame,
// which makes 34,653,256 bytes. The tests that look at the sound rest on this layout.
constexpr size_t WAV_BYTES = 44u + 34653256u;

// Splits at blanks and knows no quoting. An argument that itself holds a blank or a line break has
// to be given to exporter() as a word of its own, as the timeline tests do with "1\n2".
std::vector<std::string> split(const std::string& words) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Counts line feeds, so a message without a closing one counts as 0 lines. A check for exactly 1
// therefore also demands that the line is ended.
size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Lists hidden files too, so a temporary whose name starts with a dot would be seen. The order in
// which a directory is read is unspecified, hence the sort before lists are compared.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// A folder of its own for each test, so what a run leaves behind can be listed exactly.
struct Folder {
    std::string path;

    // Makes a new folder with a unique name. mkdtemp writes the name into the string it is given,
    // which is why the pattern is a local string that can be changed.
    Folder() {
        std::string pattern = ::testing::TempDir() + "export_XXXXXX";
        path = mkdtemp(pattern.data());
    }
    // Takes whatever a test left, and removes links themselves, not what they point to. A Folder
    // should not be copied: each copy would delete the same directory when it goes.
    ~Folder() { std::filesystem::remove_all(path); }
    // Division binds tighter than + and <<, so in "-o " + folder / "x" the path is joined first
    // and no brackets are needed.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> names() const { return names_in(path); }
};

// The exporter with these arguments, headless whatever this process's environment says.
Launch exporter(std::vector<std::string> words) {
    // Standard input is /dev/null unless a test sets another, so a command that reads it meets the
    // end at once and does not wait for a terminal.
    return Launch{VANTOREL_EXPORT, std::move(words), "/dev/null", "",
                  {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "DISPLAY="}};
}

// Sends the signal and expects the exporter to end within a few seconds with the code.
void interrupt(const Child& child, int signal, int code, const char* what) {
    // The codes expected by the callers are 128 plus the signal's number, for example 130 for
    // SIGINT, which is 2. The exporter must return them itself, since a process killed by the
    // signal would have no exit code.
    kill(child.pid, signal);
    const auto sent = steady::now();
    // The limit of 10 s is wider than the 5 s demanded below, so an exporter that ends late is
    // reported apart from one that does not end at all.
    const Exit r = finish(child, 10s);
    const double seconds = std::chrono::duration<double>(steady::now() - sent).count();
    EXPECT_FALSE(r.timed_out) << what;
    EXPECT_EQ(r.code, code) << what << ": " << r.err;
    EXPECT_LT(seconds, 5.0) << what;
}
// Runs the exporter with arguments split at blanks and, if input is not empty, with that text as
// its standard input. Empty input leaves /dev/null in place.
Exit run(const std::string& args, const std::string& input = "") {
    Launch launch = exporter(split(args));
    // The process number in the name keeps test processes that run at the same time from using one
    // another's input.
    const std::string in = ::testing::TempDir() + "export_in_" + std::to_string(getpid());
    if (!input.empty()) {
        // The stream is a temporary, closed at the end of this statement. The text is therefore
        // complete on disk before the exporter starts.
        std::ofstream(in, std::ios::binary) << input;
        launch.in = in;
    }
    const Exit exit = run(launch);
    // When no input was given there is no such file; the call then fails without effect.
    std::remove(in.c_str());
    return exit;
}

// A whole PNG picture of this size, every row read.
bool is_png_of(const std::string& bytes, int width, int height) {
    const PngPicture picture = png_read_bytes(bytes);
    return !picture.rgb.empty() && picture.width == width && picture.height == height;
}

bool is_soundtrack_wav(const std::string& bytes) {
    // The size is checked first, which guarantees the two comparisons stay inside the string.
    // Bytes 4 to 7, the length field of the RIFF header, are not looked at.
    return bytes.size() == WAV_BYTES && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 8, "WAVEfmt ") == 0;
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link is reported as a link. A missing path gives
    // 0, which matches no file type and so fails each S_IS check.
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// What arrives on fd while work runs on this thread.
std::string collect(int fd, const std::function<void()>& work) {
    // Without blocking, the read after a poll cannot hold the thread, so the loop comes round to
    // the done flag again.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::atomic<bool> done{false};
    std::string bytes;
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            const bool finished = done.load();  // before the poll, so nothing written is missed
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    bytes.append(buffer, static_cast<size_t>(n));
                    continue;
                }
            }
            // Reached when a poll brought no bytes. Reads that brought some go back to the top, so
            // after the work has ended the thread keeps draining until nothing is left.
            if (finished) break;
            // On a pipe or terminal that no writer holds open, poll can return at once with a
            // hang-up and no data. The pause keeps the loop from spinning at full speed before the
            // exporter has opened it.
            std::this_thread::sleep_for(5ms);
        }
    });
    // The work stays on the calling thread, so a lambda may store its result in a local of the
    // test without locking. The reader drains meanwhile, because an output larger than the pipe's
    // buffer would otherwise block the exporter for good.
    work();
    done = true;
    // The thread uses done and bytes by reference, so it has to end before bytes is returned.
    reader.join();
    return bytes;
}


// 4:2:0 planes of an RGB picture, converted as the exporter converts its frames (BT.709,
// limited range), one after another: Y, U, V.
std::vector<unsigned char> yuv420_of(const std::vector<unsigned char>& rgb, int width, int height) {
    // One full plane and two of a quarter size each, which needs an even width and height. For
    // 64x36 that is 2304 + 576 + 576 = 3456 bytes.
    std::vector<unsigned char> planes(static_cast<size_t>(width * height * 3 / 2));
    SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                         SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The source range is 1, full, and the target range 0, limited; 1 << 16 is 1.0 in fixed point,
    // so contrast and saturation stay as they are. Left out, swscale would use its default matrix,
    // which is not BT.709, and the colours would not match the clip's.
    sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* in[1] = {rgb.data()};
    const int in_stride[1] = {3 * width};
    // For 64x36 the planes begin at bytes 0, 2304 and 2880. decode_into packs decoded pictures the
    // same way, which makes the two comparable byte by byte.
    uint8_t* out[3] = {planes.data(), planes.data() + width * height, planes.data() + width * height * 5 / 4};
    const int out_stride[3] = {width, width / 2, width / 2};
    sws_scale(convert, in, in_stride, 0, height, out, out_stride);
    sws_freeContext(convert);
    return planes;
}

// What a player finds in a clip: each stream's codec and tags, every picture and every
// sound frame decoded.
struct ClipContents {
    // Stays false if the file could not be opened or its streams not read. The other fields then
    // still hold their defaults, so tests should look at this one first.
    bool opened = false;
    AVCodecID video_codec = AV_CODEC_ID_NONE, audio_codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    // Whether the first video packet can be decoded without an earlier one, which a clip needs to
    // start cleanly after another.
    bool first_packet_key = false;
    int pictures = 0;
    std::vector<unsigned char> first_picture;  // Y, U, V planes, packed
    std::vector<std::vector<unsigned char>> every_picture;  // each as first_picture
    // Samples in each channel, not bytes and not both channels added up: one second of the track
    // is 44100.
    long sound_frames = 0;
    std::string sound;  // 16-bit interleaved stereo bytes, when decoded as such
    std::string sound_float;  // planar float bytes (AAC), left then right for each decoded frame
};

// Sends one packet to the decoder and stores all that comes out. A null packet tells the decoder
// that the input has ended, so it hands over what it still holds; read_clip ends each stream that
// way.
void decode_into(AVCodecContext* codec, const AVPacket* packet, ClipContents* clip, AVFrame* frame) {
    // A packet the decoder refuses adds nothing, so damage shows up later as a count that is too
    // low.
    if (avcodec_send_packet(codec, packet) < 0) return;
    // One packet may yield no frame yet or several, because a decoder can hold pictures back to
    // put them in display order.
    while (avcodec_receive_frame(codec, frame) == 0) {
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            std::vector<unsigned char> planes;
            for (int plane = 0; plane < 3; ++plane) {
                // In 4:2:0 the two colour planes have half the width and half the height of the
                // brightness plane.
                const int w = plane == 0 ? frame->width : frame->width / 2;
                const int h = plane == 0 ? frame->height : frame->height / 2;
                for (int y = 0; y < h; ++y) {
                    // Rows are copied one by one, because a decoder may pad them: linesize can be
                    // larger than the visible width.
                    const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
                    planes.insert(planes.end(), row, row + w);
                }
            }
            // This copy has to be made before the next line moves planes away. The counter goes up
            // here for each picture, not just the first.
            if (clip->pictures++ == 0) clip->first_picture = planes;
            clip->every_picture.push_back(std::move(planes));
        } else {
            clip->sound_frames += frame->nb_samples;
            // Interleaved sound lies in a single array: 2 bytes a sample in two channels make 4
            // bytes for each frame of sound.
            if (frame->format == AV_SAMPLE_FMT_S16)
                clip->sound.insert(clip->sound.end(), frame->data[0], frame->data[0] + frame->nb_samples * 4);
            // Planar sound has an array for each channel, and 4 bytes is the size of one float.
            // The two arrays are appended in turn, so the bytes of this string are for comparing
            // two clips and cannot be played as they stand.
            if (frame->format == AV_SAMPLE_FMT_FLTP)
                for (int channel = 0; channel < 2; ++channel)
                    clip->sound_float.insert(clip->sound_float.end(), frame->data[channel],
                                             frame->data[channel] + frame->nb_samples * 4);
        }
        av_frame_unref(frame);
    }
}

// concat: path is a list of clips for FFmpeg's concat demuxer, read as one.
ClipContents read_clip(const std::string& path, bool concat = false) {
    // Opens the file, sets up a decoder for each stream, feeds the packets in file order, then
    // empties the decoders. Stream details come from the container's parameters, pictures and
    // sound from actual decoding.
    ClipContents clip;
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // By default the concat demuxer refuses a list that names files by absolute path, as the list
    // in these tests does.
    if (concat) av_dict_set(&options, "safe", "0", 0);
    const int opened = avformat_open_input(&format, path.c_str(), concat ? av_find_input_format("concat") : nullptr,
                                           &options);
    av_dict_free(&options);
    // A failed open has already freed the format context, so there is nothing to close. The next
    // failure, after a successful open, does have to close it.
    if (opened < 0) return clip;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return clip;
    }
    clip.opened = true;
    // One decoder for each stream at the stream's own index, so that a packet's stream_index finds
    // it directly.
    std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            clip.video_codec = par->codec_id;
            clip.width = par->width;
            clip.height = par->height;
            clip.primaries = par->color_primaries;
            clip.transfer = par->color_trc;
            clip.matrix = par->color_space;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            clip.audio_codec = par->codec_id;
        }
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        codecs[i] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[i], par);
        avcodec_open2(codecs[i], decoder, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool first_video = true;
    while (av_read_frame(format, packet) >= 0) {
        AVCodecContext* codec = codecs[static_cast<size_t>(packet->stream_index)];
        // Looks at the first video packet as stored, which is also the first one decoded.
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && first_video) {
            clip.first_packet_key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            first_video = false;
        }
        decode_into(codec, packet, &clip, frame);
        av_packet_unref(packet);
    }
    for (AVCodecContext* codec : codecs) {
        // Without this last call with a null packet, the pictures a decoder still holds back would
        // be missing, and the counts would come out short.
        decode_into(codec, nullptr, &clip, frame);
        avcodec_free_context(&codec);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return clip;
}

// The order of an MP4 file's top-level boxes.
std::vector<std::string> mp4_boxes(const std::string& bytes) {
    // Walks from box to box by their sizes. A box starts with its size in 4 bytes, largest byte
    // first and the header included, then 4 letters for its name. The bytes 00 00 00 20 mean the
    // next box starts 32 bytes further on.
    std::vector<std::string> names;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        names.push_back(bytes.substr(at + 4, 4));
        // A size of 1 says that the real one follows in 8 bytes after the name, which large boxes
        // need.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        }
        // A size below 8 would not even cover the box's own header. A size of 0, which stands for
        // "up to the end of the file", stops here too; without this check the loop would stay on
        // it for ever.
        if (size < 8) break;
        at += size;
    }
    return names;
}

// A table printed on stdout: its first `headers` lines, then each row's words ("dB" left out).
struct Table {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines;  // each row as printed
};

// Splits printed output into its header lines and rows of words. With less output than headers it
// returns fewer of them, which is why callers check the number first.
Table table_of(const std::string& out, int headers) {
    Table table;
    std::istringstream lines(out);
    std::string line;
    for (int i = 0; i < headers && std::getline(lines, line); ++i) table.headers.push_back(line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        // The unit is dropped so that a value followed by "dB" counts as one word, and each row
        // has the same number of words whether a unit is printed or not.
        for (std::string word; fields >> word;)
            if (word != "dB") words.push_back(word);
        table.rows.push_back(words);
        table.lines.push_back(line);
    }
    return table;
}

}  // namespace

TEST(Export, FrameWritesAPictureOfTheGivenSize) {
    Folder folder;
    const std::string path = folder / "frame.png";
    const Exit r = run("frame --time 5 --size 64x36 -o " + path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(is_png_of(slurp(path), 64, 36));

    const Exit glow = run("frame --time 5 --size 64x36 --target glow -o " + path);
    ASSERT_EQ(glow.code, 0) << glow.err;
    // The glow target is a quarter of the picture each way: 64x36 gives 16x9.
    EXPECT_TRUE(is_png_of(slurp(path), 16, 9));
    // The second run replaced the first one's file under the same name, and neither left another
    // file beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"frame.png"});
}

// At a scale below 1 the scene and glow targets are read from the part drawn into; the
// final picture keeps the full size.
TEST(Export, FrameAtAScaleReadsTheDrawnPartOfTheTargets) {
    Folder folder;
    const std::string path = folder / "frame.png";
    const struct {
        const char* args;
        int width, height;
    } cases[] = {
        {"--size 160x90 --target scene --scale 0.5", 80, 44},
        {"--size 160x90 --target glow --scale 0.5", 20, 11},
        {"--size 160x90 --scale 0.5", 160, 90},
        {"--size 64x36 --target scene --scale 0.25", 16, 8},
        {"--size 64x36 --target scene --scale 1", 64, 36},
    };
    // The expected heights are the scaled ones brought down to a multiple of four: 90 at a half is
    // 45 and becomes 44, 36 at a quarter is 9 and becomes 8. The glow is a quarter of that again,
    // 80x44 giving 20x11. Without --target the full 160x90 is kept.
    for (const auto& c : cases) {
        const Exit r = run(std::string("frame --time 40 ") + c.args + " -o " + path);
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        EXPECT_TRUE(is_png_of(slurp(path), c.width, c.height)) << c.args;
    }
}

// --scale 1 is today's picture, target by target; a smaller scale changes the scene's
// pixels, but not where the text covers the picture whole (a fade of exactly 1, with the
// text of the section at its fullest).
TEST(Export, TheScaleChangesTheSceneAndNotTheText) {
    Folder folder;
    // Gives the bytes of the finished PNG, so two stills are equal only if their files are. The
    // same name is used each time and the content read before the next run. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const auto still = [&](const std::string& args) {
        const std::string path = folder / "still.png";
        const Exit r = run("frame --size 64x36 " + args + " -o " + path);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        return slurp(path);
    };
    for (const char* target : {"final", "scene", "glow"}) {
        const std::string plain = still(std::string("--time 40 --target ") + target);
        EXPECT_EQ(plain, still(std::string("--time 40 --scale 1 --target ") + target)) << target;
        // The counterpart to the line above: if 0.9 changed nothing, the equality at 1 would say
        // nothing about the option.
        EXPECT_NE(plain, still(std::string("--time 40 --scale 0.9 --target ") + target)) << target;
    }
    // Checks the ground the next two lines stand on: at 144 s the last column, the fade, is
    // exactly 1. If the timeline is changed, this fails first and shows that another moment has to
    // be chosen.
    ASSERT_EQ(run("timeline 144").out, "144 mandelbox_lights 48 1\n");
    EXPECT_NE(still("--time 144 --target scene"), still("--time 144 --target scene --scale 0.5"));
    // The same moment and scale as above, where the scene target does differ. Equality of the
    // final picture thus comes from the text lying over it, not from a scale without effect.
    EXPECT_EQ(still("--time 144"), still("--time 144 --scale 0.5"));
}

// frames and video draw at the scale asked for, as frame does.
TEST(Export, FramesAndVideoDrawAtTheScale) {
    Folder folder;
    ASSERT_EQ(run("frame --time 40 --size 64x36 --scale 0.5 -o " + folder / "scaled.png").code, 0);
    ASSERT_EQ(run("frame --time 40 --size 64x36 -o " + folder / "full.png").code, 0);
    const Exit frames = run("frames --from 40 --to 40 --fps 1 --size 64x36 --scale 0.5 -o " + folder / "seq");
    ASSERT_EQ(frames.code, 0) << frames.err;
    // A start equal to the end gives one picture, numbered 0. It has to match the single frame
    // byte for byte.
    EXPECT_EQ(slurp(folder / "seq/frame_00000.png"), slurp(folder / "scaled.png"));

    // 0.1 s at 10 a second is one picture, and --crf 0 keeps it without loss, so it can be
    // compared exactly and not just by likeness.
    const Exit video = run("video --from 40 --to 40.1 --fps 10 --size 64x36 --crf 0 --part 1/1 --scale 0.5 -o " +
                           folder / "clip.mkv");
    ASSERT_EQ(video.code, 0) << video.err;
    const ClipContents clip = read_clip(folder / "clip.mkv");
    ASSERT_TRUE(clip.opened);
    const std::vector<unsigned char> scaled = yuv420_of(png_read_file(folder / "scaled.png").rgb, 64, 36);
    const std::vector<unsigned char> full = yuv420_of(png_read_file(folder / "full.png").rgb, 64, 36);
    // The two stills must still differ after conversion to 4:2:0, which halves the colour planes;
    // otherwise the next line could not tell a scaled clip from a full one.
    ASSERT_NE(scaled, full);
    EXPECT_EQ(clip.first_picture, scaled);
}

// The parser's refusals are checked in its own process (export_request_test); these runs
// check that one reaches the user as one line and exit code 2, and that help exits 0.
TEST(Export, BadInputGetsOneLineAndExitsTwo) {
    Folder folder;
    const std::string path = folder / "bad.png";
    for (const char* args : {"frame --time 5 --size 0x36 -o ", "frame --time 5 --scene mandelbox_fly -o ",
                             "frame 64x36 --time 5 --size 8x8 -o ", "frames --from 3 --to 1 --fps 1 -o ",
                             "teleport -o "}) {
        const Exit r = run(std::string(args) + path);
        EXPECT_EQ(r.code, 2) << args << ": " << r.err;
        EXPECT_EQ(lines(r.err), 1u) << args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("vantorel-export: ", 0), 0u) << args << ": " << r.err;
        // A refused command line must be turned down before the output is opened, so not even an
        // empty file appears.
        EXPECT_TRUE(folder.names().empty()) << args << " left a file";
    }
    // With no arguments the usage goes to standard error, without the program's name in front that
    // refusals carry, and the exit code is 2 as for them.
    const Exit usage = run("");
    EXPECT_EQ(usage.code, 2);
    EXPECT_EQ(usage.err.rfind("usage:\n  vantorel-export frame ", 0), 0u) << usage.err;

    const Exit help = run("frame --help");
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_NE(help.out.find("--scene-time"), std::string::npos) << help.out;
    // Help that was asked for is ordinary output: it goes to standard output and leaves standard
    // error empty.
    EXPECT_EQ(help.err, "");
}

TEST(Export, UnwritablePathsGetTheSystemsReason) {
    Folder folder;
    mkdir((folder / "is_a_folder.png").c_str(), 0755);
    const struct {
        std::string args, reason;
    } cases[] = {
        {"atlas a -o /proc/no/such/place/x.png", "No such file or directory"},
        {"atlas a -o " + folder / "missing/x.png", "No such file or directory"},
        {"audio -o " + folder / "missing/x.wav", "No such file or directory"},
        {"atlas b -o " + folder / "is_a_folder.png", "Is a directory"},
        {"audio -o " + folder / "is_a_folder.png", "Is a directory"},
        {"atlas a -o " + folder / std::string(256, 'n'), "File name too long"},
    };
    for (const auto& c : cases) {
        // The last case is a name of 256 bytes, one more than the 255 that common file systems
        // allow for a name.
        const Exit r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(lines(r.err), 1u) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(": " + c.reason), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"is_a_folder.png"});
}

TEST(Export, WriteErrorsGetTheSystemsReasonAndLeaveNothing) {
    Folder folder;
    for (const char* command : {"audio -o ", "atlas a -o "}) {
        Launch launch = exporter(split(command + folder / "out"));
        // Passing this limit also raises SIGXFSZ, whose default action ends the process. The
        // message and exit code 1 expected below can therefore appear only if that signal does not
        // take effect.
        launch.file_size_limit = 64 * 1024;  // the write fails with EFBIG part way
        const Exit r = run(launch);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        // The message has to name the path the user gave, whatever file the bytes were going to
        // when the write failed.
        EXPECT_NE(r.err.find(folder / "out: File too large"), std::string::npos) << r.err;
        EXPECT_TRUE(folder.names().empty()) << command;
    }
}

TEST(Export, PlantedLinksInTheFolderAreNeverFollowed) {
    Folder folder;
    const std::string victim = folder / "victim";
    std::ofstream(victim) << "keep";
    // Names a program might plausibly pick for a temporary beside out.png or in its folder. Each
    // becomes a link to victim, so opening one of them for writing would overwrite "keep".
    const std::vector<std::string> planted = {"out.png.part", ".out.png.part", "out.png.tmp", "out.png~",
                                              ".out.png.swp", ".vantorel-export"};
    for (const auto& name : planted) ASSERT_EQ(symlink(victim.c_str(), (folder / name).c_str()), 0);

    const Exit r = run("frame --time 5 --size 8x8 -o " + folder / "out.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(victim), "keep");
    // mode_of does not follow links, so this shows that the output is a file in its own right.
    EXPECT_TRUE(S_ISREG(mode_of(folder / "out.png")));
    EXPECT_TRUE(is_png_of(slurp(folder / "out.png"), 8, 8));
    for (const auto& name : planted) EXPECT_TRUE(S_ISLNK(mode_of(folder / name))) << name;
    // The planted links plus victim and out.png, and nothing else.
    EXPECT_EQ(folder.names().size(), planted.size() + 2);
}

TEST(Export, FifoOutputIsWrittenIntoAndStaysAFifo) {
    Folder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reading end is opened first and without blocking: a blocking open would wait for a
    // writer that has not been started. With a reader in place, the exporter's own open need not
    // wait either.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Exit r;
    const std::string bytes = collect(reader, [&] { r = run("frame --time 5 --size 8x8 -o " + fifo); });
    close(reader);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(is_png_of(bytes, 8, 8)) << bytes.size() << " bytes";
    // Output that is renamed into place would turn the pipe into a regular file; the exporter has
    // to write into an existing pipe directly.
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"});
}

TEST(Export, TerminalOutputIsWrittenIntoAndStaysADevice) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after it has been granted and unlocked, so these two calls
    // come before the open below.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // Raw, so the PNG's line feeds pass unchanged; held open so the settings stay.
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw {};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

    Exit r;
    // What the exporter writes to the slave side comes out at the master, which collect() reads
    // while the export runs.
    const std::string bytes = collect(master, [&] { r = run("frame --time 5 --size 8x8 -o " + terminal); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(is_png_of(bytes, 8, 8)) << bytes.size() << " bytes";
    EXPECT_TRUE(S_ISCHR(mode_of(terminal)));
    close(slave);
    close(master);
}

TEST(Export, ReadOnlyOutputIsRefusedAndKept) {
    Folder folder;
    const std::string path = folder / "kept.png";
    // Replacing a file by renaming needs no more than the right to write in its folder, so the
    // system alone would not protect a read-only file from that. The exporter has to respect the
    // file's own mode, and each command that writes a file is tried.
    for (const char* command : {"atlas a -o ", "audio -o ", "frame --time 5 --size 8x8 -o "}) {
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        const Exit r = run(command + path);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.err, "vantorel-export: " + path + ": Permission denied\n");
        EXPECT_EQ(slurp(path), "old");
        EXPECT_EQ(mode_of(path) & 07777, 0444u);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.png"});
        // Made writable again, or the next round could not put its "old" text there.
        chmod(path.c_str(), 0644);
    }
}

TEST(Export, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    Folder folder;
    // The exporter inherits this mask. A new file asks for 0666, and taking 027 away leaves the
    // 0640 expected below.
    const mode_t saved = umask(027);
    const Exit fresh = run("atlas a -o " + folder / "new.png");
    std::ofstream(folder / "old.png") << "old";
    // chmod is not subject to the mask, so the file really has 0604. Creating it afresh under 027
    // would give 0640, so the mode can survive only if it is carried over.
    chmod((folder / "old.png").c_str(), 0604);
    const Exit replaced = run("atlas b -o " + folder / "old.png");
    // Put back before the first ASSERT, which could leave the test early and pass the changed mask
    // on to later ones.
    umask(saved);
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(mode_of(folder / "new.png") & 07777, 0640u);
    EXPECT_EQ(mode_of(folder / "old.png") & 07777, 0604u);
    EXPECT_TRUE(is_png_of(slurp(folder / "old.png"), 1024, 1024));
}

TEST(Export, OutputsAtTheNameLengthLimitAndOnStandardOutput) {
    Folder folder;
    // The usual limit for a name is 255 bytes. A temporary made by adding an ending of two or more
    // characters to this name would be too long, so its name has to be formed in another way.
    const std::string name = std::string(250, 'n') + ".png";  // 254 bytes
    const Exit long_name = run("atlas a -o " + folder / name);
    ASSERT_EQ(long_name.code, 0) << long_name.err;
    EXPECT_TRUE(is_png_of(slurp(folder / name), 1024, 1024));
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});

    const Exit frame = run("frame --time 5 --size 32x18 -o -");
    ASSERT_EQ(frame.code, 0) << frame.err;
    // Reading the captured output as a complete picture shows that standard output holds the PNG
    // and no messages mixed into it.
    EXPECT_TRUE(is_png_of(frame.out, 32, 18));
    const Exit atlas = run("atlas b -o -");
    ASSERT_EQ(atlas.code, 0) << atlas.err;
    EXPECT_TRUE(is_png_of(atlas.out, 1024, 1024));
    const Exit audio = run("audio -o -");
    ASSERT_EQ(audio.code, 0) << audio.err;
    EXPECT_TRUE(is_soundtrack_wav(audio.out));
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});
}

TEST(Export, TwoExportsToOneOutputLeaveOneWholeFile) {
    Folder folder;
    const std::string path = folder / "shared";
    // Which export finishes last varies from run to run, so the race is repeated a few times.
    for (int round = 0; round < 4; ++round) {
        const Child audio = start(exporter(split("audio -o " + path)));
        const Child atlas = start(exporter(split("atlas a -o " + path)));
        const Exit audio_exit = finish(audio);
        const Exit atlas_exit = finish(atlas);
        EXPECT_EQ(audio_exit.code, 0) << "round " << round << ": " << audio_exit.err;
        EXPECT_EQ(atlas_exit.code, 0) << "round " << round << ": " << atlas_exit.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"shared"}) << "round " << round;
        const std::string bytes = slurp(path);
        // Either result is right, as long as it is whole. Interleaved or cut-off bytes would be
        // neither a soundtrack of the exact length nor a readable picture.
        EXPECT_TRUE(is_soundtrack_wav(bytes) || is_png_of(bytes, 1024, 1024))
            << "round " << round << ": " << bytes.size() << " bytes";
    }
}

TEST(Export, InterruptsEndTheWorkAndLeaveNoTemporary) {
    struct Case {
        const char* what;
        int signal, code;
    };
    // frames: every finished frame stays, the one being written goes.
    // SIGHUP: the terminal or the ssh connection closed.
    for (const Case c : {Case{"frames", SIGINT, 130}, Case{"frames", SIGTERM, 143}, Case{"frames", SIGHUP, 129}}) {
        Folder folder;
        const std::string dir = folder / "frames";
        const Child child = start(exporter(split("frames --from 0 --to 100 --fps 30 --size 64x36 -o " + dir)));
        const auto deadline = steady::now() + 60s;
        // Waiting for the second picture guarantees two finished files before the signal. The
        // deadline keeps a broken exporter from holding the test up for ever.
        while (access((dir + "/frame_00001.png").c_str(), F_OK) != 0 && steady::now() < deadline)
            std::this_thread::sleep_for(10ms);
        interrupt(child, c.signal, c.code, c.what);
        const std::vector<std::string> frames = names_in(dir);
        ASSERT_GE(frames.size(), 2u);
        // 100 s at 30 a second, both ends included, would be 3001 pictures. Fewer means that the
        // signal really cut the work short.
        EXPECT_LT(frames.size(), 3001u);
        // The sorted names have to run from 0 without a gap. A leftover temporary would break the
        // sequence, and a picture that was cut off would fail to read.
        for (size_t i = 0; i < frames.size(); ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "frame_%05zu.png", i);
            EXPECT_EQ(frames[i], expected);
            EXPECT_TRUE(is_png_of(slurp(dir + "/" + frames[i]), 64, 36)) << frames[i];
        }
        EXPECT_EQ(folder.names(), std::vector<std::string>{"frames"});
    }
    // frame: a picture that takes llvmpipe many seconds (over 30 on two cores), so the
    // signal lands while it is drawn.
    for (const Case c : {Case{"frame", SIGINT, 130}, Case{"frame", SIGTERM, 143}}) {
        Folder folder;
        const Child child = start(exporter(split("frame --time 5 --size 1280x720 -o " + folder / "big.png")));
        std::this_thread::sleep_for(1500ms);
        // With WNOHANG, waitpid returns 0 while the child is still running. Without this check, a
        // picture that was ready too early would be taken for a failed interrupt.
        ASSERT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "the frame was done before the signal";
        interrupt(child, c.signal, c.code, c.what);
        EXPECT_TRUE(folder.names().empty());
    }
}

TEST(Export, AnInterruptAtAnyMomentLeavesAWholeFileOrNone) {
    // Signals spread over the time one soundtrack export takes catch it before, while and
    // after its temporary exists.
    Folder folder;
    const std::string path = folder / "track.wav";
    const auto begin = steady::now();
    ASSERT_EQ(run("audio -o " + path).code, 0);
    const auto whole = steady::now() - begin;
    for (int round = 0; round <= 15; ++round) {
        // The delay grows from nothing to 15/12 of the time one export took, so the first signals
        // land at the start and the last usually after the end.
        const auto delay = whole * round / 12;
        std::filesystem::remove(path);
        const Child child = start(exporter(split("audio -o " + path)));
        std::this_thread::sleep_for(delay);
        // Sending this to an exporter that has already ended does no harm: it has not been waited
        // for yet, so its process number cannot have been given to another process.
        kill(child.pid, SIGTERM);
        const Exit r = finish(child, 10s);
        // Exit code 0 means the work was done in spite of the signal, so the file must be whole.
        // In the other branch nothing may be left, neither the track nor a temporary.
        if (r.code == 0) {
            EXPECT_TRUE(is_soundtrack_wav(slurp(path))) << "round " << round;
            EXPECT_EQ(folder.names(), std::vector<std::string>{"track.wav"}) << "round " << round;
        } else {
            // Before main has run, SIGTERM still has its default action.
            EXPECT_TRUE(r.code == 143 || (r.code == -1 && r.signal == SIGTERM))
                << "round " << round << ": " << r.code << " " << r.signal << " " << r.err;
            EXPECT_TRUE(folder.names().empty()) << "round " << round << ": " << (folder.names().empty() ? "" : folder.names()[0]);
        }
    }
}

TEST(Export, FramesWritesNumberedPicturesWithProgress) {
    Folder folder;
    const std::string dir = folder / "frames";
    // One second at 2 a second is two steps, so there are three pictures, at 0.42, 0.92 and 1.42;
    // the fourth checked below must not exist.
    const Exit r = run("frames --from 0.42 --to 1.42 --fps 2 --size 32x18 -o " + dir);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"/frame_00000.png", "/frame_00001.png", "/frame_00002.png"})
        EXPECT_TRUE(is_png_of(slurp(dir + name), 32, 18)) << name;
    EXPECT_NE(access((dir + "/frame_00003.png").c_str(), F_OK), 0);
    EXPECT_NE(r.err.find("3/3"), std::string::npos) << r.err;

    // An end time on a whole frame is reached, however the product rounds.
    const std::string tenths = folder / "tenths";
    const Exit t = run("frames --from 0 --to 0.7 --fps 10 --size 8x8 -o " + tenths);
    ASSERT_EQ(t.code, 0) << t.err;
    // 0 to 0.7 at 10 a second is seven steps and eight pictures; losing the last to rounding would
    // leave seven.
    EXPECT_EQ(names_in(tenths).size(), 8u);
    EXPECT_TRUE(is_png_of(slurp(tenths + "/frame_00007.png"), 8, 8));
}

TEST(Export, FrameCountReachesEveryWholeFrameEndTime) {
    // The counts include both ends. 0.698 s at 10 is 6.98 steps, which is not a whole step and
    // gives 7 pictures, the last at 0.6. The largest count is 10,000,000: an end time of 9999999
    // at 1 a second reaches it, and one second more gives no count.
    const struct {
        double from, to, fps;
        std::optional<long> count;
    } cases[] = {
        {0, 0.7, 10, 8},          {0, 0.04, 25, 2},        {0.42, 1.42, 2, 3},
        {0, 0.698, 10, 7},        {5, 5, 30, 1},           {0, 0.0329, 30, 1},
        {0, 9999999, 1, 10000000}, {0, 10000000, 1, std::nullopt},
        {0, 1e20, 1, std::nullopt}, {-1e300, 1e300, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frames_count(c.from, c.to, c.fps), c.count) << c.from << " to " << c.to << " at " << c.fps;

    // End times as a person would copy them from a listing printed with %.9g.
    for (double fps : {10.0, 23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0, 120.0}) {
        for (double from : {0.0, 0.42, 13.714286, 150.85}) {
            char from_text[32];
            std::snprintf(from_text, sizeof from_text, "%.9g", from);
            int wrong = 0;
            // Covers the first 45 s of each rate and start. It stops after three failures, so that
            // one mistake does not print thousands of lines.
            for (long n = 0; n < static_cast<long>(45 * fps) && wrong < 3; ++n) {
                char to_text[32];
                std::snprintf(to_text, sizeof to_text, "%.9g", from + static_cast<double>(n) / fps);
                // Both times are read back from their text, so they carry the same rounding as
                // times typed by a user.
                const std::optional<long> count = frames_count(std::strtod(from_text, nullptr),
                                                               std::strtod(to_text, nullptr), fps);
                // An empty result compares unequal to any number, so a refused range counts as
                // wrong too; the message shows it as -1.
                if (count != n + 1) {
                    ++wrong;
                    ADD_FAILURE() << "from " << from_text << " to " << to_text << " at " << fps << ": "
                                  << count.value_or(-1) << " frames, not " << n + 1;
                }
            }
        }
    }
}

TEST(Export, TimelineFromArgumentsAndStdin) {
    const Exit args = run("timeline 0.42 140");
    // 0.42 comes back as 0.419999987 because times are held as floats and printed with nine
    // significant digits, enough to identify the float exactly.
    ASSERT_EQ(args.code, 0) << args.err;
    EXPECT_EQ(args.out,
              "0.419999987 spheregrid_lights 75.8485336 0.953333318\n"
              "140 mandelbox_lights 44 0\n");
    // Empty lines and lines of blanks are skipped, and blanks around a number and the carriage
    // return of a Windows line end are ignored. The rows must equal those from the arguments.
    const Exit piped = run("timeline", "0.42\n\n  \t\n 140 \r\n");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.out, args.out);

    // An underflow is the number strtof gives, not an error.
    const Exit tiny = run("timeline 1e-40");
    EXPECT_EQ(tiny.code, 0) << tiny.err;
    EXPECT_EQ(tiny.out.rfind("9.9999461e-41 spheregrid_lights ", 0), 0u) << tiny.out;
    const Exit tiny_piped = run("timeline", "1e-40\n");
    EXPECT_EQ(tiny_piped.out, tiny.out);
}

TEST(Export, TimelineLinesHoldOneNumberOrAreRefused) {
    // The first entry gives its length, because the literal would otherwise end at the NUL. Such a
    // line has to be refused as a whole, though C's number functions would stop at the NUL and see
    // a plain 7. 1e39 is beyond the largest float, about 3.4e38.
    const std::string refused[] = {std::string("7\0junk\n", 7), "1 2\n", "12abc\n", "nan\n", "inf\n", "1e39\n"};
    for (const auto& input : refused) {
        const Exit r = run("timeline", input);
        EXPECT_EQ(r.code, 2) << input;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_EQ(r.out, "") << input;
    }
    // Rows before the refused line are printed.
    const Exit partly = run("timeline", "0.5\n--\n");
    EXPECT_EQ(partly.code, 2);
    // Rows are printed while the input is read, so a bad second line cannot take back the first.
    // The exit code is what tells a caller that the output is incomplete.
    EXPECT_EQ(partly.out.rfind("0.5 ", 0), 0u) << partly.out;
    EXPECT_EQ(lines(partly.out), 1u) << partly.out;
    // A line break inside an argument still makes a one-line message.
    const Exit broken = run(exporter({"timeline", "1\n2"}));
    EXPECT_EQ(broken.code, 2);
    EXPECT_EQ(lines(broken.err), 1u) << broken.err;
    // Input without line breaks is refused once a line outgrows any time, not read on
    // without end; a long line of blanks is refused as well.
    Launch endless = exporter({"timeline"});
    // This input never ends and holds no line break, so a reader that waits for a whole line would
    // fill memory. The limit on the length of a line is what ends the run.
    endless.in = "/dev/zero";
    const Exit zeros = finish(start(endless), 20s);
    EXPECT_FALSE(zeros.timed_out);
    EXPECT_EQ(zeros.code, 2);
    EXPECT_NE(zeros.err.find("longer than 4096 bytes"), std::string::npos) << zeros.err;
    // 5000 blanks pass the limit of 4096 bytes although they would be skipped as an empty line.
    // The next check stays below it, with 4001 bytes, and is accepted.
    EXPECT_EQ(run("timeline", std::string(5000, ' ') + "\n1\n").code, 2);
    EXPECT_EQ(run("timeline", std::string(4000, ' ') + "1\n").code, 0);
}

TEST(Export, StandardStreamFailuresAreErrors) {
    for (const char* args : {"timeline 1 2 3", "--help", "frame --time 5 --size 8x8 -o -", "audio -o -",
                             "bench --size 8x8 --frames 1", "clock --seconds 0.05",
                             "profile --size 8x8 --scene spheregrid_lights --times 20 --repeat 1"}) {
        Launch launch = exporter(split(args));
        // Writing to /dev/full fails with "No space left on device". A short output can sit in a
        // buffer until it is flushed, so the error may appear only at the very end, and the
        // exporter has to check there as well.
        launch.out = "/dev/full";
        const Exit r = run(launch);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.err, "vantorel-export: standard output: No space left on device\n") << args;
    }
    Folder folder;
    Launch from_folder = exporter({"timeline"});
    // A folder can be opened for reading, but the read itself fails. That must be reported as an
    // error and not be taken for empty input.
    from_folder.in = folder.path;
    const Exit r = run(from_folder);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vantorel-export: standard input: Is a directory\n");

    // A reader that has gone ends the command quietly, even with SIGPIPE ignored by the parent.
    Launch closed = exporter(split("audio -o -"));
    closed.out_to_closed_pipe = true;
    const Exit piped = run(closed);
    // The process has to end by the signal itself, as other command-line tools do in a pipeline,
    // not with an error message and an exit code.
    EXPECT_EQ(piped.signal, SIGPIPE) << piped.code << ": " << piped.err;
    EXPECT_EQ(piped.err, "");
}

TEST(Export, AudioIsTheBuildsSoundtrackAndAtlasFiles) {
    Folder folder;
    const Exit audio = run("audio -o " + folder / "track.wav");
    ASSERT_EQ(audio.code, 0) << audio.err;
    const std::string wav = slurp(folder / "track.wav");
    EXPECT_TRUE(is_soundtrack_wav(wav));
    // Made by the composer at run time, byte for byte what the build renders and embeds.
    const std::string track = slurp(VANTOREL_SOUNDTRACK_FILE);
    // The build's file holds just the samples, without the 44-byte header, so the comparison below
    // starts at byte 44 of the WAV.
    ASSERT_EQ(track.size(), WAV_BYTES - 44);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings of over 34 million
    // bytes on a failure.
    EXPECT_TRUE(wav.size() == WAV_BYTES && wav.compare(44, std::string::npos, track) == 0);
    const Exit atlas = run("atlas a -o " + folder / "atlas.png");
    ASSERT_EQ(atlas.code, 0) << atlas.err;
    EXPECT_TRUE(is_png_of(slurp(folder / "atlas.png"), 1024, 1024));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"atlas.png", "track.wav"}));
}

TEST(Export, TheProgramCarriesNoCopyOfTheSoundtrack) {
    // A loud stretch from the middle of the track would be found in an embedded copy.
    const std::string track = slurp(VANTOREL_SOUNDTRACK_FILE);
    ASSERT_EQ(track.size(), WAV_BYTES - 44);
    const std::string stretch = track.substr(track.size() / 2, 4096);
    // A run of zeros can occur in any program file, so a silent stretch would be found there
    // without the track being embedded.
    ASSERT_NE(stretch, std::string(stretch.size(), '\0'));
    EXPECT_EQ(slurp(VANTOREL_EXPORT).find(stretch), std::string::npos);
}

TEST(Export, ClockReportsOnTheDriverTheUserChose) {
    const Exit dummy = run("clock --seconds 0.2");
    ASSERT_EQ(dummy.code, 0) << dummy.err;
    EXPECT_EQ(dummy.out.rfind("driver dummy\nreads ", 0), 0u) << dummy.out << dummy.err;
    EXPECT_NE(dummy.out.find("\nwall_s "), std::string::npos) << dummy.out;

    // The disk driver is not one the exporter would pick by itself.
    Folder folder;
    Launch disk = exporter(split("clock --seconds 0.2"));
    // Placed ahead of the dummy driver that exporter() has already put in the list. Both entries
    // stay there, and "driver disk" below can be printed only if the earlier one counts.
    disk.env.insert(disk.env.begin(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder / "sound.raw"});
    const Exit r = run(disk);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("driver disk\n", 0), 0u) << r.out;
}

TEST(Export, VideoHoldsTheRenderedFramesAndTheSoundtrack) {
    Folder folder;
    const Exit reference = run("frame --time 5 --size 64x36 -o " + folder / "frame.png");
    ASSERT_EQ(reference.code, 0) << reference.err;
    const Exit track = run("audio -o " + folder / "track.wav");
    ASSERT_EQ(track.code, 0) << track.err;
    const PngPicture frame = png_read_file(folder / "frame.png");
    ASSERT_EQ(frame.width, 64);
    // The expected picture is a still from the same moment, converted the way the clip's frames
    // are. Only the loss from encoding should then separate the two.
    const std::vector<unsigned char> expected_picture = yuv420_of(frame.rgb, 64, 36);
    const std::string soundtrack = slurp(folder / "track.wav").substr(44);
    // The track starts at 0.42 s of demo time, so a clip from 5 s begins 4.58 s into it, and 4.58
    // * 44100 = 201978 frames.
    constexpr long first_sample = 201978;  // round((5 - 0.42) * 44100)

    const struct {
        const char* name;
        AVCodecID audio;
        bool lossless;
    } containers[] = {{"clip.mkv", AV_CODEC_ID_FLAC, true}, {"clip.mp4", AV_CODEC_ID_AAC, false}};
    for (const auto& c : containers) {
        const std::string path = folder / c.name;
        // One second at 10 a second, with the end left out, is 10 pictures and 44100 frames of
        // sound.
        const Exit r = run("video --from 5 --to 6 --fps 10 --size 64x36 -o " + path);
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("10/10"), std::string::npos) << r.err;
        const ClipContents clip = read_clip(path);
        ASSERT_TRUE(clip.opened) << c.name;
        EXPECT_EQ(clip.video_codec, AV_CODEC_ID_H264) << c.name;
        EXPECT_EQ(clip.audio_codec, c.audio) << c.name;
        EXPECT_EQ(clip.width, 64) << c.name;
        EXPECT_EQ(clip.height, 36) << c.name;
        EXPECT_EQ(clip.primaries, AVCOL_PRI_BT709) << c.name;
        EXPECT_EQ(clip.transfer, AVCOL_TRC_BT709) << c.name;
        EXPECT_EQ(clip.matrix, AVCOL_SPC_BT709) << c.name;
        EXPECT_TRUE(clip.first_packet_key) << c.name;
        EXPECT_EQ(clip.pictures, 10) << c.name;
        // CRF 18 on a picture this small keeps well above 30 dB over Y, U and V.
        EXPECT_GE(psnr(clip.first_picture, expected_picture), 30.0) << c.name;
        if (c.lossless) {
            EXPECT_EQ(clip.sound_frames, 44100) << c.name;
            // Stops here if the length is wrong, since the comparison that follows relies on both
            // ranges being long enough.
            ASSERT_EQ(clip.sound.size(), 44100u * 4) << c.name;
            const auto differ = std::mismatch(clip.sound.begin(), clip.sound.end(),
                                              soundtrack.begin() + first_sample * 4);
            // Guards the next check: if this stretch were silent, a clip that lost its sound would
            // match just as well.
            EXPECT_NE(clip.sound, std::string(clip.sound.size(), '\0')) << "the track is not silent here";
            EXPECT_EQ(differ.first, clip.sound.end())
                << c.name << ": the sound leaves the soundtrack from 5 s at byte "
                << differ.first - clip.sound.begin();
        } else {
            // AAC comes in blocks of 1024 frames, with one block of encoder delay.
            EXPECT_GE(clip.sound_frames, 44100) << c.name;
            // 44100 frames need 44 blocks of 1024, which is 45056. With one more block of delay
            // that is 46080, within the limit of 46148.
            EXPECT_LE(clip.sound_frames, 44100 + 2048) << c.name;
        }
    }
    // The index leads, so a player can start before the whole file has arrived.
    const std::vector<std::string> boxes = mp4_boxes(slurp(folder / "clip.mp4"));
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // moov holds the index and mdat the pictures and sound, so their order in the file is what is
    // compared.
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"clip.mkv", "clip.mp4", "frame.png", "track.wav"}));
}

TEST(Export, VideoClipsOfAdjacentRangesJoinWithoutReencoding) {
    // Read through the concat demuxer, as `ffmpeg -f concat -c copy` joins them: the two
    // halves give the whole second's pictures and its exact sound.
    Folder folder;
    ASSERT_EQ(run("audio -o " + folder / "track.wav").code, 0);
    const std::string soundtrack = slurp(folder / "track.wav").substr(44);
    const struct {
        const char* range;
        const char* name;
    } parts[] = {{"--from 5 --to 5.5", "first.mkv"}, {"--from 5.5 --to 6", "second.mkv"}};
    std::ofstream list(folder / "list.txt");
    for (const auto& part : parts) {
        const Exit r = run(std::string("video --fps 10 --size 32x18 ") + part.range + " -o " + folder / part.name);
        ASSERT_EQ(r.code, 0) << r.err;
        // Each line has the form file 'path', which is what the concat demuxer reads.
        list << "file '" << folder / part.name << "'\n";
    }
    // Closed by hand, because the list is read next and its last lines might otherwise still be in
    // the buffer.
    list.close();
    const ClipContents joined = read_clip(folder / "list.txt", true);
    ASSERT_TRUE(joined.opened);
    EXPECT_EQ(joined.pictures, 10);
    EXPECT_TRUE(joined.first_packet_key);
    ASSERT_EQ(joined.sound.size(), 44100u * 4);
    // Two halves of 22050 frames each must meet without a gap, an overlap or padding between them.
    // That can be checked to the sample because the sound in these files is lossless.
    EXPECT_EQ(joined.sound, soundtrack.substr(201978 * 4, 44100 * 4));
}

TEST(Export, VideoOutsideTheSoundtrackIsSilent) {
    // The track's 8,663,314 frames run from 0.42 s to 196.867 s. A clip from 0.22 has
    // 8,820 frames of silence before the track's first; one from 196.8 holds the track's
    // last 2,956 frames (themselves silent) and then silence, at its full length.
    Folder folder;
    ASSERT_EQ(run("audio -o " + folder / "track.wav").code, 0);
    const std::string soundtrack = slurp(folder / "track.wav").substr(44);
    ASSERT_EQ(soundtrack.size(), 8663314u * 4);
    // For each start: silent frames before the track, then where in the track the sound begins and
    // how many of its frames are heard; the rest is silence. From 0.22 there is 0.2 s before the
    // track, 8820 frames, and 0.3 s of it, 13230. From 196.8 the track is at (196.8 - 0.42) *
    // 44100 = 8660358, so 2956 of its 8663314 frames are left.
    const struct {
        const char* from;
        long silent_before, track_from, track_frames;
    } cases[] = {{"0.22", 8820, 0, 13230}, {"196.8", 0, 8663314 - 2956, 2956}};
    for (const auto& c : cases) {
        const std::string path = folder / "clip.mkv";
        const double from = std::stod(c.from);
        const Exit r = run("video --from " + std::string(c.from) + " --to " + std::to_string(from + 0.5) +
                           " --fps 10 --size 16x16 -o " + path);
        ASSERT_EQ(r.code, 0) << c.from << ": " << r.err;
        const ClipContents clip = read_clip(path);
        const size_t before = static_cast<size_t>(c.silent_before) * 4, heard = static_cast<size_t>(c.track_frames) * 4;
        EXPECT_EQ(clip.pictures, 5) << c.from;
        // Half a second is 22050 frames, whatever share of it the track covers: sound that runs
        // out is filled up, not cut short.
        ASSERT_EQ(clip.sound.size(), 22050u * 4) << c.from;
        EXPECT_EQ(clip.sound.substr(0, before), std::string(before, '\0')) << c.from;
        EXPECT_EQ(clip.sound.substr(before, heard), soundtrack.substr(static_cast<size_t>(c.track_from) * 4, heard))
            << c.from;
        EXPECT_EQ(clip.sound.substr(before + heard), std::string(clip.sound.size() - before - heard, '\0'))
            << c.from;
    }
}

TEST(Export, VideoRefusesWhatItCannotWrite) {
    Folder folder;
    const struct {
        std::string args, says;
    } cases[] = {
        {"--size 64x36 -o " + folder / "clip.avi", "mp4 or .mkv"},
        {"--size 64x36 -o " + folder / "clip", "mp4 or .mkv"},
        {"--size 64x36 -o " + folder / "clip.MP4", "mp4 or .mkv"},
        {"--size 63x36 -o " + folder / "clip.mp4", "even width and height"},
        {"--size 64x35 -o " + folder / "clip.mkv", "even width and height"},
        {"--size 64x36 -o -", "standard output"},
        {"--size 64x36 --crf 52 -o " + folder / "clip.mp4", "--crf"},
        {"--size 64x36 --crf -1 -o " + folder / "clip.mp4", "--crf"},
        {"--size 64x36 --fps 0 -o " + folder / "clip.mp4", "frame rate"},
        {"--from 6 --to 5 -o " + folder / "clip.mp4", "--to"},
        {"--size 64x36 junk -o " + folder / "clip.mp4", "junk"},
        {"--size 64x36", "-o"},
    };
    for (const auto& c : cases) {
        // The cases show some limits that are easy to miss: the ending is compared with its case,
        // so .MP4 is refused; both sides must be even, in either container; and a clip cannot go
        // to standard output.
        const Exit r = run("video " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.err;
        EXPECT_EQ(lines(r.err), 1u) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("vantorel-export: ", 0), 0u) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_TRUE(folder.names().empty()) << c.args << " left a file";
    }
}

TEST(Export, AnInterruptedVideoLeavesNothing) {
    const struct {
        int signal, code;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        Folder folder;
        const Child child = start(exporter(split("video --from 5 --to 100 --fps 30 --size 64x36 -o " + folder / "clip.mp4")));
        // Once a progress line is out (a tenth of the frames) the file is open and being written.
        const auto deadline = steady::now() + 60s;
        // Reads the file that collects the exporter's standard error while it is still running.
        // The clip has 2850 pictures, so the first line comes after about 285, and there is plenty
        // left to interrupt.
        while (slurp(child.err).find("frames/s") == std::string::npos && steady::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "the clip was done before the signal";
        kill(child.pid, c.signal);
        // The steps of interrupt() are repeated here because the text of standard error is needed
        // afterwards.
        const Exit r = finish(child, 10s);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find("frames/s"), std::string::npos) << r.err;
        // Unlike the frames command, which keeps its finished pictures, a clip cut short is of no
        // use, so no part of it may stay behind.
        EXPECT_TRUE(folder.names().empty()) << "a clip or its temporary was left";
    }
}

// stderr here is a file, as in a batch system's log: progress comes as whole lines, one
// each tenth of the frames (and at the end), each with its label, and no carriage return.
TEST(Export, ProgressInALogIsALineEachTenth) {
    Folder folder;
    // The percentages are rounded down: one of three pictures is 33, two are 66. The second case
    // has just 3 pictures because part 2 of 4 takes that many of the clip's 10.
    const struct {
        std::string args, label;
        std::vector<int> percents;
    } cases[] = {
        // 20 frames (both ends included): a tenth every two.
        {"frames --from 10 --to 10.38 --fps 50 --size 16x16 -o " + folder / "seq", "",
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // 3 frames: each passes a tenth.
        {"video --from 10 --to 10.2 --fps 50 --size 16x16 --part 2/4 -o " + folder / "part_2.mkv", "part 2/4: ",
         {33, 66, 100}},
    };
    for (const auto& c : cases) {
        const Exit r = run(c.args);
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << c.args << ": " << r.err;
        std::vector<int> percents;
        std::istringstream text(r.err);
        for (std::string line; std::getline(text, line);) {
            if (line.find("frames/s") == std::string::npos) continue;
            EXPECT_EQ(line.rfind(c.label, 0), 0u) << line;
            int percent = -1;
            // Skips the label and reads the number after it. The smaller of the two lengths keeps
            // the pointer inside a line that is shorter than its label.
            EXPECT_EQ(std::sscanf(line.c_str() + std::min(c.label.size(), line.size()), "%d%%", &percent), 1) << line;
            percents.push_back(percent);
        }
        EXPECT_EQ(percents, c.percents) << c.args << ": " << r.err;
    }
}

// One clip made whole and in parts: parts of 64x36 from demo time 10, 10 frames at 50 a
// second, lossless so that every decoded picture can be compared exactly.
constexpr const char* PARTS_CLIP = "video --from 10 --to 10.2 --fps 50 --size 64x36 --crf 0";

TEST(Export, PartsRunUnderGnuParallelJoinToTheWholeClip) {
    Folder folder;
    for (const char* name : {"whole.mkv", "whole.mp4"}) {
        const Exit whole = run(std::string(PARTS_CLIP) + " -o " + folder / name);
        ASSERT_EQ(whole.code, 0) << whole.err;
    }
    // As the README's recipe runs them: four parts, two at a time.
    Launch farm = exporter(split("-j2 " VANTOREL_EXPORT " " + std::string(PARTS_CLIP) + " --part {}/4 -o " +
                                 folder / "part_{}.mkv" + " ::: 1 2 3 4"));
    // exporter() supplies the environment and standard input; the program is then exchanged for
    // GNU parallel, which has the exporter's path among its arguments. Parallel puts each of 1 2 3
    // 4 in place of {}.
    farm.program = VANTOREL_PARALLEL;
    const Exit parts = run(farm);
    ASSERT_EQ(parts.code, 0) << "GNU parallel (" VANTOREL_PARALLEL "): " << parts.err;
    for (int k = 1; k <= 4; ++k) {
        const ClipContents part = read_clip(folder / ("part_" + std::to_string(k) + ".mkv"));
        ASSERT_TRUE(part.opened) << k;
        // Cutting 10 pictures at each quarter, rounded down, gives the borders 0, 2, 5, 7 and 10,
        // hence parts of 2, 3, 2 and 3.
        EXPECT_EQ(part.pictures, k % 2 == 1 ? 2 : 3) << k;  // 10 frames: 2, 3, 2, 3
        EXPECT_TRUE(part.first_packet_key) << k;
        // Parts carry no sound of their own; the joined clip gets its soundtrack when the parts
        // are put together.
        EXPECT_EQ(part.audio_codec, AV_CODEC_ID_NONE) << k;
        // Two parts run at once and write to the same standard error, so each line needs its label
        // to be told apart.
        EXPECT_NE(parts.err.find("part " + std::to_string(k) + "/4: "), std::string::npos) << parts.err;
    }
    for (const char* name : {"whole.mkv", "whole.mp4"}) {
        // Dropping the five letters of "whole" leaves the ending, so each joined clip is compared
        // with the whole one in the same container.
        const std::string joined = folder / ("joined" + std::string(name).substr(5));
        // Any order: join puts them in theirs.
        const Exit join = run("join " + folder / "part_3.mkv " + folder / "part_1.mkv " + folder / "part_4.mkv " +
                              folder / "part_2.mkv -o " + joined);
        ASSERT_EQ(join.code, 0) << join.err;
        const ClipContents one = read_clip(folder / name), both = read_clip(joined);
        ASSERT_TRUE(one.opened && both.opened) << name;
        EXPECT_EQ(both.video_codec, AV_CODEC_ID_H264);
        EXPECT_EQ(both.audio_codec, one.audio_codec) << name;
        EXPECT_EQ(both.pictures, 10) << name;
        // A plain true or false, since printing every decoded picture on a failure would flood the
        // log.
        EXPECT_TRUE(both.every_picture == one.every_picture) << name << ": the pictures differ";
        EXPECT_EQ(both.sound_frames, one.sound_frames) << name;
        // FLAC decodes to the very samples, 0.2 s of them; AAC (in whole packets, its
        // priming included) decodes to what the whole clip's does.
        if (both.audio_codec == AV_CODEC_ID_FLAC) {
            EXPECT_EQ(both.sound.size(), 8820u * 4) << name;
        }
        // read_clip fills one of the two strings, depending on the codec. If both were empty, the
        // comparison on the next line would pass without having seen any sound.
        EXPECT_FALSE(both.sound.empty() && both.sound_float.empty()) << name;
        EXPECT_TRUE(both.sound == one.sound && both.sound_float == one.sound_float) << name << ": the sound differs";
    }
}

TEST(Export, JoinRefusesPartsThatDoNotBelongTogether) {
    Folder folder;
    // Two-frame clips in two parts; one of another size, one of another quality.
    const std::string clip = "video --from 10 --to 10.04 --fps 50 --crf 0 ";
    for (const std::string& args : {clip + "--size 64x36 --part 1/2 -o " + folder / "a1.mkv",
                                    clip + "--size 64x36 --part 2/2 -o " + folder / "a2.mkv",
                                    clip + "--size 32x18 --part 2/2 -o " + folder / "small2.mkv",
                                    clip + "--size 64x36 --crf 1 --part 2/2 -o " + folder / "crf2.mkv",
                                    clip + "--size 64x36 -o " + folder / "whole.mkv"}) {
        // 0.04 s at 50 a second is two pictures, so each part holds one. The odd parts are made as
        // part 2/2 of a clip that differs in one respect, so that nothing else can be the reason
        // for refusing them.
        const Exit r = run(args);
        ASSERT_EQ(r.code, 0) << args << ": " << r.err;
    }
    std::ofstream(folder / "notes.mkv") << "not a clip\n";
    // The folder as it stands before joining. Every refusal, and the interrupted join, must leave
    // exactly this.
    const std::vector<std::string> before = folder.names();
    const struct {
        std::vector<std::string> parts;
        std::string says;  // the part named and the reason
    } cases[] = {
        {{"a1.mkv"}, "part 2/2 is missing"},
        {{"a2.mkv"}, "part 1/2 is missing"},
        {{"a1.mkv", "a2.mkv", "a1.mkv"}, "a1.mkv: part 1/2 again"},
        {{"a1.mkv", "a2.mkv", "a2.mkv"}, "a2.mkv: part 2/2 again"},
        {{"a1.mkv", "small2.mkv"}, "small2.mkv: size 32x18, not 64x36"},
        {{"a1.mkv", "crf2.mkv"}, "crf2.mkv: CRF 1, not 0"},
        {{"a1.mkv", "whole.mkv"}, "whole.mkv: not a part of a video"},
        {{"notes.mkv", "a1.mkv", "a2.mkv"}, "notes.mkv: not a part of a video"},
    };
    // From a1.mkv alone the message already says that 2/2 is missing. The total is not in the
    // file's name, so it must come from the file itself.
    for (const auto& c : cases) {
        std::string args = "join";
        for (const std::string& part : c.parts) (args += " ") += folder / part;
        const Exit r = run(args + " -o " + folder / "joined.mkv");
        // The exit code is 1, because the command line is correct and it is the files that do not
        // fit together.
        EXPECT_EQ(r.code, 1) << args << ": " << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(folder.names(), before) << args;
    }
    // An interrupted join leaves nothing: the signal lands while the soundtrack is made,
    // with the output's temporary open.
    const std::string join = "join " + folder / "a2.mkv " + folder / "a1.mkv -o " + folder / "joined.mkv";
    const Child child = start(exporter(split(join)));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "the join was done before the signal";
    interrupt(child, SIGTERM, 143, "join");
    EXPECT_EQ(folder.names(), before) << "a clip or its temporary was left";
    // The two that belong together do join.
    const Exit r = run(join);
    EXPECT_EQ(r.code, 0) << r.err;
    // The parts were named in reverse, a2 before a1, and still give both pictures.
    EXPECT_EQ(read_clip(folder / "joined.mkv").pictures, 2);
}

// The light table at a tiny size: a header, then a row for each scene at the one face size
// asked for, with the look's shares in range.
TEST(Export, LightPrintsARowPerSceneAndFaceSize) {
    const Exit r = run("light --size 16x9 --faces 8 --times 2 --repeat 1");
    ASSERT_EQ(r.code, 0) << r.err;
    const Table table = table_of(r.out, 1);
    ASSERT_EQ(table.headers.size(), 1u) << r.out;
    EXPECT_EQ(table.headers[0].rfind("scene", 0), 0u) << table.headers[0];
    std::vector<std::string> scenes;
    for (size_t row = 0; row < table.rows.size(); ++row) {
        // scene, face, cost, the two PSNRs (dB, inf where equal) and the two shares (%).
        const std::vector<std::string>& words = table.rows[row];
        const std::string& line = table.lines[row];
        // The units have been left out by table_of, so a row is its scene, the face size and five
        // numbers.
        ASSERT_EQ(words.size(), 7u) << line;
        scenes.push_back(words[0]);
        EXPECT_EQ(words[1], "8") << line;
        // std::stod also reads "inf", which is printed where the pictures are equal, and the
        // comparisons below hold for infinity as well.
        const double cost = std::stod(words[2]), psnr_median = std::stod(words[3]), psnr_worst = std::stod(words[4]);
        const double within3 = std::stod(words[5]), within8 = std::stod(words[6]);
        EXPECT_GT(cost, 0) << line;
        EXPECT_LE(psnr_worst, psnr_median) << line;
        EXPECT_GT(psnr_worst, 0) << line;
        EXPECT_GE(within3, 0) << line;
        // Whatever counts for the first share counts for the second too, so the first can never be
        // the larger.
        EXPECT_LE(within3, within8) << line;
        EXPECT_LE(within8, 100) << line;
    }
    // One face size means one row a scene, in the order of scene_names and with none left out.
    EXPECT_EQ(scenes, (std::vector<std::string>(std::begin(scene_names), std::end(scene_names)))) << r.out;
}

TEST(Export, ShaderAbOfAFolderAgainstItselfAgreesExactly) {
    const Exit same = run(std::string("ab --shaders ") + VANTOREL_SHADERS_DIR + " --size 32x18 --times 20 --repeat 1");
    ASSERT_EQ(same.code, 0) << same.err;
    // A header, the four scenes and the glow, each within 1/255 everywhere.
    std::istringstream lines(same.out);
    std::string line;
    std::getline(lines, line);
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        EXPECT_NE(line.find("100.0000%"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.find_last_not_of(' ') ), "0") << line;
    }
    EXPECT_EQ(rows, 5) << same.out;

    // A folder that cannot be read is found out when the shaders are loaded, not by the parser, so
    // the exit code is 1 and the message names the path.
    const Exit missing = run("ab --shaders /nonexistent/shaders --size 32x18");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read /nonexistent/shaders/scenes/"), std::string::npos) << missing.err;
}

TEST(Export, ProfileGivesEachSceneTheShareOfEveryStageItHas) {
    const Exit r = run("profile --size 16x9 --times 20 --repeat 1");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream out(r.out);
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(line.rfind("size 16x9, 1 draw pairs", 0), 0u) << line;
    std::getline(out, line);
    // Fixes the names and order of the columns, which the loop below relies on when it reads the
    // shares by position.
    EXPECT_EQ(line.substr(line.find("full_cpu_ms")),
              "full_cpu_ms   march  gather gather_shadows point_lights  normal occlusion lamp_shadow")
        << line;
    // The stages a scene lacks show as "-": the sphere scenes have no point lights, the
    // slicing scene no lamp shadow samples.
    const std::vector<std::vector<bool>> has = {{1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
                                                {1, 1, 1, 0, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 0}};
    // Rows are expected in the order of scene_names, and has is indexed the same way: the scene
    // first, then the stage's column.
    for (int s = 0; s < SCENE_COUNT; ++s) {
        ASSERT_TRUE(std::getline(out, line)) << r.out;
        std::istringstream fields(line);
        std::string name, full_ms;
        fields >> name >> full_ms;
        EXPECT_EQ(name, scene_names[s]);
        EXPECT_GT(std::stod(full_ms), 0.0) << line;
        for (int c = 0; c < 7; ++c) {
            std::string share;
            fields >> share;
            // A stage the scene has must show a percentage and one it lacks a dash, so a zero
            // printed for a missing stage would fail.
            if (has[s][c]) EXPECT_EQ(share.back(), '%') << line;
            else EXPECT_EQ(share, "-") << line;
        }
    }
    for (int s = 0; s < SCENE_COUNT; ++s) {
        ASSERT_TRUE(std::getline(out, line)) << r.out;
        EXPECT_EQ(line, std::string("times ") + scene_names[s] + " 20");
    }
    // After the table and one line of times for each scene the output must end; any further line
    // is an error.
    EXPECT_FALSE(std::getline(out, line)) << line;

    // Without --times, the timeline's four for the scene.
    const Exit own = run("profile --size 16x9 --scene spheregrid_lights --repeat 1");
    ASSERT_EQ(own.code, 0) << own.err;
    const size_t at = own.out.find("times spheregrid_lights ");
    ASSERT_NE(at, std::string::npos) << own.out;
    const std::string times = own.out.substr(at);
    // With a single scene asked for, its line of times is the last of the output, so three commas
    // from there to the end mean four times.
    EXPECT_EQ(std::count(times.begin(), times.end(), ','), 3) << times;
}

// The upscale table at a tiny size: the size line, a header, a row a scene with both PSNRs
// finite and the count of times in range; and a still a scene, three crops side by side.
TEST(Export, UpscalePrintsARowPerSceneAndWritesItsStills) {
    Folder folder;
    const Exit r = run("upscale --size 64x36 --times 2 --stills " + folder.path);
    ASSERT_EQ(r.code, 0) << r.err;
    const Table table = table_of(r.out, 2);
    ASSERT_EQ(table.headers.size(), 2u) << r.out;
    // A half of 64x36 is 32x18, and the height is brought down to a multiple of four, so the scene
    // is drawn at 32x16.
    EXPECT_EQ(table.headers[0].rfind("size 64x36, scale 0.50: the scene drawn at 32x16;", 0), 0u) << table.headers[0];
    EXPECT_EQ(table.headers[1].rfind("scene", 0), 0u) << table.headers[1];
    std::vector<std::string> scenes;
    for (size_t row = 0; row < table.rows.size(); ++row) {
        const std::vector<std::string>& words = table.rows[row];
        const std::string& line = table.lines[row];
        ASSERT_EQ(words.size(), 4u) << line;
        scenes.push_back(words[0]);
        // The two averages must be real numbers. The upper bound rules out infinity, which would
        // mean that the scaled picture equals the full one.
        for (const std::string& value : {words[1], words[2]}) {
            EXPECT_GT(std::stod(value), 5.0) << line;
            EXPECT_LT(std::stod(value), 100.0) << line;
        }
        // std::stoi stops at the slash, so "2/2" gives 2. The total after it is checked separately
        // below.
        const int closer = std::stoi(words[3]);
        EXPECT_GE(closer, 0) << line;
        EXPECT_LE(closer, 2) << line;
        EXPECT_EQ(words[3].substr(words[3].find('/')), "/2") << line;
        // The composite's filter smooths the pixel noise of a real scene where bilinear keeps
        // it: closer than bilinear at both times (by 0.23 dB pooled when this was set).
        if (words[0] == "mandelbox_fly") {
            EXPECT_GT(std::stod(words[1]), std::stod(words[2]) + .1) << line;
            EXPECT_EQ(words[3], "2/2") << line;
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>(std::begin(scene_names), std::end(scene_names)))) << r.out;
    // Crops of 16x9 enlarged three times, with two gaps of three pixels.
    const std::vector<std::string> stills = folder.names();
    // One still for each of the four scenes and nothing more, since the folder was empty before
    // this run.
    ASSERT_EQ(stills.size(), 4u);
    for (const char* scene : scene_names) {
        const auto still = std::find_if(stills.begin(), stills.end(), [&](const std::string& name) {
            return name.rfind(std::string(scene) + "_", 0) == 0;
        });
        ASSERT_NE(still, stills.end()) << scene;
        // A crop of 16x9 enlarged three times is 48x27. Three of them and two gaps of 3 pixels
        // make 150 by 27.
        EXPECT_TRUE(is_png_of(slurp(folder / *still), 3 * 48 + 2 * 3, 27)) << *still;
    }
}
