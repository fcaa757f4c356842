/*
 * Writes a clip of H.264 pictures and its soundtrack through FFmpeg, either encoding raw RGB or
 * muxing pictures that are already coded. video_open or video_open_copy sets up the muxer and
 * streams, then video_add_frame or video_copy_packet runs once a picture, and video_finish drains,
 * closes and commits. Both picture calls raise frames_written and then let add_sound catch up to
 * sound_until, which keeps pictures and sound in step. A failure puts one line into the error
 * string and returns false; VideoFile holds whatever was set up so far and its destructor frees
 * it.
 */
#include "tools/export/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/soundtrack.h"
#include "tools/export/soundtrack_made.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int AUDIO_CHUNK = 4096;  // sound frames per packet for encoders that take any size

// Returns false whatever the code, so a caller can set the message and leave in one statement.
bool av_failed(const VideoFile& file, int code, std::string* error) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    *error = file.out.path + ": " + reason;
    return false;
}

bool failed(const VideoFile& file, const char* reason, std::string* error) {
    *error = file.out.path + ": " + reason;
    return false;
}

bool ends_with(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The nearest fraction with terms up to a million: 60 gives 60/1, 59.94 gives 2997/50. Its inverse
// is the length of one picture, the unit of picture timestamps here.
AVRational frame_rate(const VideoClip& clip) { return av_d2q(clip.fps, 1'000'000); }

// The sound under the end of the pictures written so far, or all of it at the end.
long sound_until(const VideoFile& file) {
    // Worked out from the whole picture count, so rounding does not add up over a long clip. At 60
    // fps and 44.1 kHz one picture gives 735 and two give 1470; the cap keeps rounding from
    // passing the clip's end.
    return std::min(file.samples_total,
                    std::lround(static_cast<double>(file.frames_written) / file.clip.fps * SOUNDTRACK_RATE));
}

// Moves every packet the encoder has ready into the file; frame null drains it.
bool encode(VideoFile* file, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string* error) {
    // The loop below empties the encoder after each frame, so it has room for this one. After a
    // null frame the encoder takes no more input.
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) return av_failed(*file, code, error);
    for (;;) {
        code = avcodec_receive_packet(codec, file->packet);
        // EAGAIN means the encoder wants another frame before it gives more; EOF means a drain is
        // complete. Both are the normal way out.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return av_failed(*file, code, error);
        // avformat_write_header may replace the stream's time base, so timestamps are converted
        // here: picture 3 at 60 fps becomes 50 in a stream that counts milliseconds.
        av_packet_rescale_ts(file->packet, codec->time_base, stream->time_base);
        file->packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so it is reused
        // without an unref.
        code = av_interleaved_write_frame(file->format, file->packet);
        if (code < 0) return av_failed(*file, code, error);
    }
}

// The soundtrack's frame `at`, or silence outside it.
void sample_at(const unsigned char* pcm, long at, int16_t* left, int16_t* right) {
    // The sign is tested first, since a negative position cast to unsigned would become a huge
    // one.
    if (at < 0 || static_cast<uint64_t>(at) >= SOUNDTRACK_FRAMES) {
        *left = *right = 0;
        return;
    }
    // Two 16-bit samples, low byte first, left before right: bytes 00 80 read as -32768.
    const unsigned char* p = pcm + static_cast<size_t>(at) * SOUNDTRACK_FRAME_BYTES;
    *left = static_cast<int16_t>(p[0] | p[1] << 8);
    *right = static_cast<int16_t>(p[2] | p[3] << 8);
}

// Encodes sound up to frame `until` of the clip in whole packets; `last` also sends the
// short packet at the end.
bool add_sound(VideoFile* file, long until, bool last, std::string* error) {
    AVCodecContext* codec = file->audio;
    if (codec == nullptr) return true;
    // open_audio_codec sizes the sound frame's buffer by this same rule; the two must agree, or
    // the loop below writes past the buffer.
    const long chunk = codec->frame_size > 0 ? codec->frame_size : AUDIO_CHUNK;
    while (file->samples_written < until) {
        const long count = std::min(chunk, until - file->samples_written);
        // An encoder with a fixed frame size takes a short frame only as its last, so a remainder
        // waits for later pictures. With chunks of 1024 at 60 fps, picture one (735) sends nothing
        // and picture two (1470) sends one packet, leaving 446.
        if (count < chunk && !last) break;
        AVFrame* sound = file->sound;
        // Made writable at full size: a copy made here is what later packets reuse.
        sound->nb_samples = static_cast<int>(chunk);
        // The encoder may still hold a reference to the buffer of the previous packet, which must
        // not change under it.
        int code = av_frame_make_writable(sound);
        if (code < 0) return av_failed(*file, code, error);
        sound->nb_samples = static_cast<int>(count);
        // Negative when the clip starts before the soundtrack; sample_at then gives silence until
        // the position reaches 0.
        const long first = file->clip.first_sample + file->samples_written;
        for (long i = 0; i < count; ++i) {
            int16_t left = 0, right = 0;
            sample_at(file->pcm, first + i, &left, &right);
            if (codec->sample_fmt == AV_SAMPLE_FMT_S16) {
                auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
                out[2 * i] = left;
                out[2 * i + 1] = right;
            } else {  // planar float, as FFmpeg's AAC encoder takes it
                // Scales to -1 up to just under 1: 16384 becomes 0.5.
                reinterpret_cast<float*>(sound->data[0])[i] = static_cast<float>(left) / 32768.f;
                reinterpret_cast<float*>(sound->data[1])[i] = static_cast<float>(right) / 32768.f;
            }
        }
        // The codec's time base is one sound frame, so the running count is the timestamp.
        sound->pts = file->samples_written;
        if (!encode(file, codec, file->audio_stream, sound, error)) return false;
        file->samples_written += count;
    }
    return true;
}

// Opens the encoder and gives it a stream of the file, with the encoder's time base and
// parameters.
bool open_stream(VideoFile* file, AVCodecContext* c, const AVCodec* codec, AVStream** stream,
                 std::string* error) {
    // Opening comes first because it fills in the global header and frame size; the parameters
    // copied to the stream below would otherwise lack that header.
    int code = avcodec_open2(c, codec, nullptr);
    if (code < 0) return av_failed(*file, code, error);
    *stream = avformat_new_stream(file->format, nullptr);
    if (*stream == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    (*stream)->time_base = c->time_base;
    code = avcodec_parameters_from_context((*stream)->codecpar, c);
    if (code < 0) return av_failed(*file, code, error);
    return true;
}

bool open_video_codec(VideoFile* file, std::string* error) {
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (h264 == nullptr) return failed(*file, "this FFmpeg has no libx264 encoder", error);
    // Stored in the VideoFile at once, so the destructor frees it if a later step fails.
    AVCodecContext* c = file->video = avcodec_alloc_context3(h264);
    if (c == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    const AVRational rate = frame_rate(file->clip);
    c->width = file->clip.width;
    c->height = file->clip.height;
    c->framerate = rate;
    // One tick a picture, which lets video_add_frame use the picture's number as its timestamp.
    c->time_base = av_inv_q(rate);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->color_range = AVCOL_RANGE_MPEG;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    // Such containers keep the codec's headers once, in their own header. The flag has to be set
    // before the encoder is opened.
    if (file->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set_int(c->priv_data, "crf", file->clip.crf, 0);
    if (!open_stream(file, c, h264, &file->video_stream, error)) return false;
    file->video_stream->avg_frame_rate = rate;

    AVFrame* picture = file->picture = av_frame_alloc();
    if (picture == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    picture->format = c->pix_fmt;
    picture->width = c->width;
    picture->height = c->height;
    const int code = av_frame_get_buffer(picture, 0);
    if (code < 0) return av_failed(*file, code, error);
    // Same size in and out: only the pixel format changes, and the filter serves the halved colour
    // planes.
    file->convert = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (file->convert == nullptr) return failed(*file, "no RGB to YUV conversion", error);
    // BT.709 coefficients, limited range, to match the tags.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB in (1), limited-range YUV out (0), so black lands on luma 16 and white on
    // 235. Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0 in 16.16 fixed
    // point, leave the picture unadjusted. Without this call swscale would use BT.601 and colours
    // would shift.
    sws_setColorspaceDetails(file->convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool open_audio_codec(VideoFile* file, bool lossless, std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(lossless ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC);
    if (codec == nullptr) return failed(*file, lossless ? "this FFmpeg has no FLAC encoder" : "this FFmpeg has no AAC encoder", error);
    AVCodecContext* c = file->audio = avcodec_alloc_context3(codec);
    if (c == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    // add_sound fills the frame by this format: interleaved 16-bit for FLAC, a float plane a
    // channel for AAC.
    c->sample_fmt = lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    c->sample_rate = static_cast<int>(SOUNDTRACK_RATE);
    c->time_base = AVRational{1, static_cast<int>(SOUNDTRACK_RATE)};
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    if (!lossless) c->bit_rate = 256'000;
    if (file->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!open_stream(file, c, codec, &file->audio_stream, error)) return false;

    AVFrame* sound = file->sound = av_frame_alloc();
    if (sound == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    sound->format = c->sample_fmt;
    sound->sample_rate = c->sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &c->ch_layout);
    // Read after open_stream, because the encoder sets its frame size when it is opened.
    sound->nb_samples = c->frame_size > 0 ? c->frame_size : AUDIO_CHUNK;
    const int code = av_frame_get_buffer(sound, 0);
    if (code < 0) return av_failed(*file, code, error);
    return true;
}

// The file and its muxer, before any stream.
bool open_container(const std::string& path, const VideoClip& clip, VideoFile* file, std::string* error) {
    // Failures come back as one line of ours; the libraries' own chatter would add more.
    av_log_set_level(AV_LOG_QUIET);
    file->clip = clip;
    if (!output_open(path, &file->out, error)) return false;
    // Muxers that seek back (the index, faststart's move) need a seekable file.
    if (file->out.temp.empty()) return failed(*file, "video needs a regular file to write into", error);
    // Without sound, pcm stays null and samples_total 0; no audio codec is opened either, so
    // add_sound returns at once.
    if (clip.sound) {
        file->pcm = soundtrack_made();
        file->samples_total = std::lround(static_cast<double>(clip.frames) / clip.fps * SOUNDTRACK_RATE);
    }
    // The format is chosen by the requested name, not by write_path, and anything but a lower-case
    // .mkv ending becomes MP4.
    const int code = avformat_alloc_output_context2(&file->format, nullptr, ends_with(path, ".mkv") ? "matroska" : "mp4",
                                                    file->out.write_path.c_str());
    if (code < 0) return av_failed(*file, code, error);
    file->packet = av_packet_alloc();
    if (file->packet == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    return true;
}

// The sound stream, if the clip has one, then the file's header.
bool start_file(VideoFile* file, std::string* error) {
    // Streams and tags must be in place before the header is written, which is why the sound
    // stream is opened here and not later.
    const bool mkv = ends_with(file->out.path, ".mkv");
    if (file->clip.sound && !open_audio_codec(file, mkv, error)) return false;
    for (const auto& [key, value] : file->clip.tags) av_dict_set(&file->format->metadata, key.c_str(), value.c_str(), 0);
    int code = avio_open(&file->format->pb, file->out.write_path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return av_failed(*file, code, error);
    AVDictionary* options = nullptr;
    // Makes the muxer move the index to the front when the trailer is written.
    if (!mkv) av_dict_set(&options, "movflags", "+faststart", 0);
    code = avformat_write_header(file->format, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // before the result is looked at.
    av_dict_free(&options);
    if (code < 0) return av_failed(*file, code, error);
    return true;
}

}  // namespace

// Works from any point a setup stopped at, since these frees accept null. The output is closed
// before its context goes, because freeing the context does not close it; the streams belong to
// the context and go with it.
VideoFile::~VideoFile() {
    if (format != nullptr && format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    sws_freeContext(convert);
    // `out` goes after this, removing the temporary unless it was committed.
}

// The pictures' stream is made before the sound's, so it is stream 0. The first step to fail ends
// the chain with its own message.
bool video_open(const std::string& path, const VideoClip& clip, VideoFile* file, std::string* error) {
    return open_container(path, clip, file, error) && open_video_codec(file, error) && start_file(file, error);
}

// Leaves the video codec null, which tells video_finish that there is no picture encoder to drain.
bool video_open_copy(const std::string& path, const VideoClip& clip, const AVCodecParameters* pictures,
                     VideoFile* file, std::string* error) {
    if (!open_container(path, clip, file, error)) return false;
    AVStream* stream = file->video_stream = avformat_new_stream(file->format, nullptr);
    if (stream == nullptr) return av_failed(*file, AVERROR(ENOMEM), error);
    const int code = avcodec_parameters_copy(stream->codecpar, pictures);
    if (code < 0) return av_failed(*file, code, error);
    stream->codecpar->codec_tag = 0;  // the part's container's tag means nothing to another muxer
    const AVRational rate = frame_rate(clip);
    stream->time_base = av_inv_q(rate);
    stream->avg_frame_rate = rate;
    return start_file(file, error);
}

bool video_copy_packet(VideoFile* file, AVPacket* packet, std::string* error) {
    const auto start = steady::now();
    av_packet_rescale_ts(packet, av_inv_q(frame_rate(file->clip)), file->video_stream->time_base);
    packet->stream_index = file->video_stream->index;
    // The position belonged to the file the packet was read from; -1 means unknown.
    packet->pos = -1;
    int code = av_interleaved_write_frame(file->format, packet);
    if (code < 0) return av_failed(*file, code, error);
    // Pictures may come out of showing order, but sound_until needs just their number.
    ++file->frames_written;
    const bool done = add_sound(file, sound_until(*file), false, error);
    file->encode_seconds += std::chrono::duration<double>(steady::now() - start).count();
    return done;
}

bool video_add_frame(VideoFile* file, const unsigned char* rgb, std::string* error) {
    const auto start = steady::now();
    AVFrame* picture = file->picture;
    // The encoder can keep earlier pictures for reordering and lookahead, so their buffer must not
    // be overwritten.
    int code = av_frame_make_writable(picture);
    if (code < 0) return av_failed(*file, code, error);
    const uint8_t* rows[1] = {rgb};
    const int strides[1] = {3 * file->clip.width};
    sws_scale(file->convert, rows, strides, 0, file->clip.height, picture->data, picture->linesize);
    // Timestamps start at 0, and the count already includes this picture when sound_until reads it
    // below.
    picture->pts = file->frames_written++;
    // The sound under this picture's end goes in with it, so the two stay interleaved.
    const bool done = encode(file, file->video, file->video_stream, picture, error) &&
                      add_sound(file, sound_until(*file), false, error);
    file->encode_seconds += std::chrono::duration<double>(steady::now() - start).count();
    return done;
}

bool video_finish(VideoFile* file, std::string* error) {
    const auto start = steady::now();
    // The rest of the sound goes in before either encoder is drained, as a drained one takes no
    // more. For 88200 sound frames in chunks of 1024 that ends with a packet of 136.
    const bool drained = add_sound(file, file->samples_total, true, error) &&
                         (file->video == nullptr || encode(file, file->video, file->video_stream, nullptr, error)) &&
                         (file->audio == nullptr || encode(file, file->audio, file->audio_stream, nullptr, error));
    if (!drained) return false;
    int code = av_write_trailer(file->format);
    if (code < 0) return av_failed(*file, code, error);
    // Closing flushes buffered bytes and can fail, so it comes before the commit: a file that was
    // not fully written does not get its final name.
    code = avio_closep(&file->format->pb);
    if (code < 0) return av_failed(*file, code, error);
    file->encode_seconds += std::chrono::duration<double>(steady::now() - start).count();
    return output_commit(&file->out, error);
}
