#pragma once
// Small shaky test clips made with the real converter, and their frames for
// the measures of frame_measures.h. The clip is a still random texture seen
// through a window that jumps by a known jitter every frame, and may sway
// slowly as a hand-held camera drifts or wobble as a walking one does, with a
// tone as its audio track.

#include "frame_measures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calm::test {

struct ClipSpec
{
    int width = 320;
    int height = 240;
    int fps = 25;
    int seconds = 3;
    int jitter = 6; // pixels; the window moves by up to 1.5 times this from its rest
    int sway = 0;   // pixels; a slow drift away from the first view and back, once a clip
    int wobble = 0; // pixels; a sway of about a second (20 frames), which a short smoothing keeps
};

// Writes the clip (4:2:0; odd sizes kept as they are). False, with the
// converter's output in log, when the converter failed.
bool make_shaky_clip(const std::filesystem::path& file, const ClipSpec& shape = {},
                     std::string* log = nullptr);

// What the converter's own probe says of a file's first video stream.
struct VideoFacts
{
    int width = 0;
    int height = 0;
    int frames = 0;               // counted by decoding
    double fps = 0;               // frame rate
    double duration = 0;          // seconds, the container's
    long long bit_rate = 0;       // bits per second, the whole file
    long long video_bit_rate = 0; // bits per second, the video stream
};

VideoFacts probe_video(const std::filesystem::path& file);

// Every frame's luma plane, as the converter decodes them.
Frames read_frames(const std::filesystem::path& file, int width, int height);

// Debian's ffmpeg and its ffprobe beside it.
std::string ffmpeg_path();
std::string ffprobe_path();

} // namespace calm::test
