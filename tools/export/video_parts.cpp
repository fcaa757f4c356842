/*
 * Joins separately captured parts of a clip into one file without encoding the pictures again, and
 * adds the soundtrack over the whole length. part_tags writes the record that a part carries in
 * its metadata, and read_record reads it back. video_join goes over the parts twice: read_part
 * first checks each whole part against its record and difference compares it with the first one
 * given, then copy_part sends the packets on in part order. The output is opened only after those
 * checks, so a bad set of parts is refused before anything is written.
 */
#include "tools/export/video_parts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/soundtrack.h"
#include "tools/export/request.h"
#include "tools/export/video_file.h"

namespace {

// Tag names; Matroska keeps them upper-case.
constexpr const char* TAG_PART = "VANTOREL_PART";
constexpr const char* TAG_SIZE = "VANTOREL_SIZE";
constexpr const char* TAG_FPS = "VANTOREL_FPS";
constexpr const char* TAG_CRF = "VANTOREL_CRF";
constexpr const char* TAG_RANGE = "VANTOREL_RANGE";
constexpr const char* TAG_FIRST_FRAME = "VANTOREL_FIRST_FRAME";
// Written by part_tags but not read back by read_record.
constexpr const char* TAG_FIRST_TIME = "VANTOREL_FIRST_TIME";
constexpr const char* TAG_FRAMES = "VANTOREL_FRAMES";

// Cuts the result at 159 characters, so paths are joined on outside it.
std::string format_text(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// An opened part and what its pictures hold.
struct Part {
    std::string path;
    PartRecord record;
    std::string codec;  // the pictures' codec and its global header: equal in parts of one clip
    // As the stream itself gives them; difference holds them against the size in the record.
    int width = 0, height = 0;
    long delay = 0;  // most by which a picture's decoding comes before its showing, in frames
};

// Closes the file on whichever return is taken; a failed open leaves the pointer null, which
// closing accepts.
struct Input {
    AVFormatContext* format = nullptr;
    int stream = -1;
    ~Input() { avformat_close_input(&format); }
};

bool refuse(const std::string& path, const std::string& reason, std::string* error) {
    *error = path + ": " + reason;
    return false;
}

bool open_input(const std::string& path, Input* input, std::string* error) {
    const int code = avformat_open_input(&input->format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, reason, sizeof reason);
        return refuse(path, std::string("not a part of a video (") + reason + ")", error);
    }
    input->stream = av_find_best_stream(input->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A part must hold one stream, the pictures: a clip that already has sound is refused.
    if (input->stream < 0 || input->format->nb_streams != 1)
        return refuse(path, "not a part of a video (not pictures alone)", error);
    return true;
}

// The record from the tags; false if a tag is missing or does not read.
bool read_record(const AVDictionary* tags, PartRecord* r) {
    // A missing tag reads as empty text, which then fails its pattern below.
    const auto tag = [&](const char* name) {
        const AVDictionaryEntry* entry = av_dict_get(tags, name, nullptr, 0);
        return entry != nullptr ? std::string(entry->value) : std::string();
    };
    // The trailing %c catches leftovers: "2/4" gives 2 matches, while "2/4x" gives 3 and is
    // refused. On false the record may be partly filled.
    char end = 0;
    return std::sscanf(tag(TAG_PART).c_str(), "%ld/%ld%c", &r->index, &r->count, &end) == 2 &&
           std::sscanf(tag(TAG_SIZE).c_str(), "%dx%d%c", &r->width, &r->height, &end) == 2 &&
           std::sscanf(tag(TAG_FPS).c_str(), "%lf%c", &r->fps, &end) == 1 &&
           std::sscanf(tag(TAG_CRF).c_str(), "%d%c", &r->crf, &end) == 1 &&
           std::sscanf(tag(TAG_RANGE).c_str(), "%lf %lf%c", &r->from, &r->to, &end) == 2 &&
           std::sscanf(tag(TAG_FIRST_FRAME).c_str(), "%ld%c", &r->first_frame, &end) == 1 &&
           std::sscanf(tag(TAG_FRAMES).c_str(), "%ld%c", &r->frames, &end) == 1;
}

// A picture's place in its part, in frames, from a timestamp in the stream's time base.
long frame_of(int64_t timestamp, AVRational time_base, double fps) {
    // Rounding undoes the container's coarser clock: at 60 fps frame 1 stored as 17 ms gives 1.02,
    // so 1, and frame 2 at 33 ms gives 1.98, so 2.
    return std::lround(static_cast<double>(timestamp) * av_q2d(time_base) * fps);
}

// Reads one part through: its record, that it is the part its record says (the frames of
// its K-th share, every one once, a key frame first), and its pictures' settings.
bool read_part(const std::string& path, Part* part, std::string* error) {
    part->path = path;
    Input input;
    if (!open_input(path, &input, error)) return false;
    PartRecord& r = part->record;
    if (!read_record(input.format->metadata, &r))
        return refuse(path, "not a part of a video (no part record: made by video --part?)", error);
    // The share is worked out anew from the range, rate and part numbers, then compared with the
    // one the record states. part_span is asked only when the index lies in 1 to count and there
    // are no more parts than pictures.
    const std::optional<long> clip_frames = clip_frame_count(r.from, r.to, r.fps);
    const FrameSpan span = r.count >= 1 && r.index >= 1 && r.index <= r.count && clip_frames && r.count <= *clip_frames
                               ? part_span(*clip_frames, r.index, r.count)
                               : FrameSpan{-1, -1};
    if (span.first != r.first_frame || span.count != r.frames) return refuse(path, "a part record that does not add up", error);

    const AVStream* stream = input.format->streams[input.stream];
    const AVCodecParameters* codec = stream->codecpar;
    part->width = codec->width;
    part->height = codec->height;
    // The header is taken by length because it is binary and may contain zero bytes.
    part->codec = std::string(avcodec_get_name(codec->codec_id)) + ":" +
                  std::string(reinterpret_cast<const char*>(codec->extradata), static_cast<size_t>(codec->extradata_size));

    // One flag a picture refuses repeats. Together with the final count this proves that no
    // picture is missing.
    std::vector<bool> seen(static_cast<size_t>(r.frames), false);
    long pictures = 0;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok && av_read_frame(input.format, packet) >= 0) {
        const long frame = frame_of(packet->pts, stream->time_base, r.fps);
        // A decoder can start afresh only at a key frame, so a part that began otherwise would
        // depend on pictures of the part before it.
        if (pictures == 0 && (packet->flags & AV_PKT_FLAG_KEY) == 0) ok = refuse(path, "does not start with a key frame", error);
        else if (packet->pts == AV_NOPTS_VALUE || frame < 0 || frame >= r.frames || seen[static_cast<size_t>(frame)])
            ok = refuse(path, "pictures out of place (a damaged part?)", error);
        else seen[static_cast<size_t>(frame)] = true;
        // Packets come in decoding order, so this is the decoding place minus the showing place.
        // For frames read as 0, 3, 1, 2 the differences are 0, -2, 1, 1, and the delay is 1.
        part->delay = std::max(part->delay, pictures - frame);
        ++pictures;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The loop above ends on a read error just as at the end of the file; the count tells a
    // truncated part from a whole one.
    if (ok && pictures != r.frames)
        ok = refuse(path, "holds " + std::to_string(pictures) + " pictures, not " + std::to_string(r.frames) + " (cut short?)",
                    error);
    return ok;
}

// Why two parts do not belong to one clip, or nothing when they do.
std::string difference(const Part& a, const Part& b) {
    // Reports the first mismatch found, with the part's own value before the reference's.
    const PartRecord &x = a.record, &y = b.record;
    const auto differs = [&](const char* what, const std::string& mine, const std::string& theirs) {
        return what + std::string(" ") + mine + ", not " + theirs + " as in " + b.path;
    };
    if (x.count != y.count) return differs("one of", std::to_string(x.count) + " parts", std::to_string(y.count));
    if (x.width != y.width || x.height != y.height)
        return differs("size", format_text("%dx%d", x.width, x.height), format_text("%dx%d", y.width, y.height));
    if (x.fps != y.fps) return differs("frame rate", format_text("%.9g", x.fps), format_text("%.9g", y.fps));
    if (x.from != y.from || x.to != y.to)
        return differs("range", format_text("%.9g to %.9g", x.from, x.to), format_text("%.9g to %.9g", y.from, y.to));
    if (x.crf != y.crf) return differs("CRF", std::to_string(x.crf), std::to_string(y.crf));
    // Packets are copied under one set of codec parameters, so a part with another header would
    // not decode. The size test also applies to the first part, which video_join compares with
    // itself.
    if (a.width != x.width || a.height != x.height || a.codec != b.codec) return "codec settings differ from " + b.path;
    return "";
}

// The decoded count is shared by the calls for successive parts and must not restart between them.
bool copy_part(const Part& part, long delay, long* decoded, VideoFile* file, std::string* error) {
    Input input;
    if (!open_input(part.path, &input, error)) return false;
    const AVRational time_base = input.format->streams[input.stream]->time_base;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok && av_read_frame(input.format, packet) >= 0) {
        // Timestamps in the clip's frames; decoding times one a picture, as far before the
        // showing as the part that reorders most needs, so they rise across the parts.
        packet->pts = part.record.first_frame + frame_of(packet->pts, time_base, part.record.fps);
        // With a delay of 1, frames 0, 3, 1, 2 get decoding times -1, 0, 1, 2, none later than its
        // showing. A next part starting at frame 4 goes on with 3.
        packet->dts = (*decoded)++ - delay;
        packet->duration = 1;
        ok = video_copy_packet(file, packet, error);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace

// 17 significant digits bring a double back exactly, which lets difference compare rates and
// ranges with plain inequality.
std::vector<std::pair<std::string, std::string>> part_tags(const PartRecord& r) {
    return {{TAG_PART, format_text("%ld/%ld", r.index, r.count)},
            {TAG_SIZE, format_text("%dx%d", r.width, r.height)},
            {TAG_FPS, format_text("%.17g", r.fps)},
            {TAG_CRF, std::to_string(r.crf)},
            {TAG_RANGE, format_text("%.17g %.17g", r.from, r.to)},
            {TAG_FIRST_FRAME, std::to_string(r.first_frame)},
            {TAG_FIRST_TIME, format_text("%.9g", frames_time(r.from, r.fps, r.first_frame))},
            {TAG_FRAMES, std::to_string(r.frames)}};
}

// Needs at least one path, since the first part is what the others are measured against.
bool video_join(const std::vector<std::string>& paths, const std::string& output, std::string* error) {
    av_log_set_level(AV_LOG_QUIET);
    std::vector<Part> parts(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!read_part(paths[i], &parts[i], error)) return false;
        const std::string why = difference(parts[i], parts[0]);
        if (!why.empty()) return refuse(paths[i], why, error);
        // Repeats are looked for before sorting, while parts and paths still share an index.
        for (size_t j = 0; j < i; ++j)
            if (parts[j].record.index == parts[i].record.index)
                return refuse(paths[i], format_text("part %ld/%ld again (also ", parts[i].record.index,
                                                    parts[i].record.count) + paths[j] + ")", error);
    }
    // Refers to the first slot, so after the sort it is the record of the lowest part. The fields
    // used below are equal in the parts, so the change does not matter.
    const PartRecord& clip_record = parts[0].record;
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.record.index < b.record.index; });
    // With repeats excluded and the parts sorted, slot k - 1 must hold part k. Given parts 1, 2
    // and 4 of 4, slot 2 holds 4, and part 3/4 is reported missing.
    for (long k = 1; k <= clip_record.count; ++k)
        if (static_cast<size_t>(k) > parts.size() || parts[static_cast<size_t>(k - 1)].record.index != k) {
            *error = format_text("part %ld/%ld is missing", k, clip_record.count);
            return false;
        }

    VideoClip clip;
    clip.width = clip_record.width;
    clip.height = clip_record.height;
    clip.fps = clip_record.fps;
    clip.crf = clip_record.crf;
    clip.frames = *clip_frame_count(clip_record.from, clip_record.to, clip_record.fps);
    // Negative for a range that starts before the soundtrack: from 0 at 44.1 kHz gives -18522,
    // which is 0.42 s of silence first.
    clip.first_sample = std::lround((clip_record.from - SOUNDTRACK_START) * SOUNDTRACK_RATE);
    // The largest delay serves the whole clip. A separate one for each part could make decoding
    // times repeat or step back where two parts meet.
    long delay = 0;
    for (const Part& part : parts) delay = std::max(delay, part.delay);

    // The first part's pictures' parameters, which every part shares.
    Input first;
    if (!open_input(parts[0].path, &first, error)) return false;
    VideoFile file;
    if (!video_open_copy(output, clip, first.format->streams[first.stream]->codecpar, &file, error)) return false;
    long decoded = 0;
    for (const Part& part : parts)
        if (!copy_part(part, delay, &decoded, &file, error)) return false;
    // Sends the remaining sound and commits; on the earlier returns the VideoFile's destructor
    // removes the unfinished output.
    return video_finish(&file, error);
}
