// A video capture split over processes or machines: `video --part K/N` writes each part as
// an .mkv of pictures only, carrying this record in its tags; `join` checks that parts
// belong together and copies their pictures, unchanged, into one clip with the sound.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PartRecord {
    long index = 0, count = 0;  // K of N, K from 1
    int width = 0, height = 0;
    double fps = 0, from = 0, to = 0;
    int crf = 0;
    long first_frame = 0, frames = 0;  // the clip's frames this part holds
};

// The tags a part's file carries.
std::vector<std::pair<std::string, std::string>> part_tags(const PartRecord& record);

// Joins the parts into output (.mp4 with AAC, .mkv with FLAC). Refuses, before anything is
// written, with one line naming the part and the reason: a file that is not a part, parts
// of different clips or settings, a part given twice or missing, a part cut short.
bool video_join(const std::vector<std::string>& parts, const std::string& output, std::string* error);
