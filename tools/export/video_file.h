// Video clips of the show: H.264 pictures with the soundtrack, through FFmpeg's libraries,
// written through the exporter's output rules (output_file.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assets/soundtrack_grid.h"
#include "audio/clock.h"
#include "tools/common/output_file.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// The demo time of the soundtrack's first frame (the show's clock counts from it), as a
// double: the double nearest 0.42.
constexpr double SOUNDTRACK_START = static_cast<double>(DEMO_TIME_OFFSET_FRAMES) / SAMPLE_RATE;

struct VideoClip {
    int width = 0, height = 0;  // both even
    double fps = 60;
    int crf = 18;
    long frames = 0;
    long first_sample = 0;  // the soundtrack frame under picture 0; silence outside the track
    bool sound = true;      // false: pictures only (a part of a split capture)
    std::vector<std::pair<std::string, std::string>> tags;  // the file's own metadata
};

struct VideoFile {
    OutputFile out;
    VideoClip clip;
    long samples_total = 0;  // sound frames the clip holds: its pictures' length at 44.1 kHz
    long samples_written = 0;
    long frames_written = 0;
    const unsigned char* pcm = nullptr;  // the soundtrack, when the clip has sound
    double encode_seconds = 0;  // spent converting, encoding and muxing

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;

    VideoFile() = default;
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;
    ~VideoFile();  // frees the codecs; an unfinished file is removed
};

// .mp4: H.264 and AAC, index at the front; .mkv: H.264 and FLAC. Every clip starts on a
// key frame with its own timestamps from zero, so clips of adjacent ranges join as they are.
// A clip with sound makes the soundtrack (soundtrack_made.h) if it is not made yet.
bool video_open(const std::string& path, const VideoClip& clip, VideoFile* file, std::string* error);

// As video_open, for pictures that are already H.264 with these parameters: they come in
// through video_copy_packet instead of being encoded.
bool video_open_copy(const std::string& path, const VideoClip& clip, const AVCodecParameters* pictures,
                     VideoFile* file, std::string* error);

// One coded picture of the clip, in decoding order, its timestamps in the clip's frames
// (frame k at k); the sound up to the end of the pictures copied so far goes in alongside.
bool video_copy_packet(VideoFile* file, AVPacket* packet, std::string* error);

// The next picture: RGB rows, top row first, of the clip's size; the sound up to its end
// goes in alongside.
bool video_add_frame(VideoFile* file, const unsigned char* rgb, std::string* error);

// Drains the encoders, writes the index and puts the file under its name.
bool video_finish(VideoFile* file, std::string* error);
