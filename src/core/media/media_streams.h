#pragma once
// The streams of the converter's first input as its media description lists
// them, and the names of that input's global tags. A pure function of the
// text: it runs no process and throws nothing. It reads lines such as
//
//   Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':
//     Metadata:
//       com.apple.quicktime.location.ISO6709: +48.8584+002.2945+035.000/
//     Duration: 00:00:02.00, start: 0.000000, bitrate: 281 kb/s
//     Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668),
//         yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, progressive), 160x120, ...
//     Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, ...
//     Stream #0:2: Video: png, rgb24(pc), 64x64 (attached pic)
//
// Only a line that starts with "Stream #0:" counts, so a tag whose value
// looks like a stream line (it stands after "key : ") is no stream.

#include <string>
#include <string_view>
#include <vector>

namespace calm {

enum class StreamKind { video, audio, subtitle, data, attachment, other };

struct MediaStream
{
    int index = 0; // the N of "Stream #0:N"
    StreamKind kind = StreamKind::other;
    std::string codec;    // "h264", "aac", "subrip"; "none" for an unknown data track
    std::string language; // "eng"; empty when none is printed
    bool picture = false; // a cover or thumbnail: "(attached pic)"
    // Video only, from the field after the codec: "yuv420p10le(tv, bt709)".
    std::string pixel_format;
    std::string range;     // "tv", "pc"; empty when not printed
    std::string matrix;    // colour space, e.g. "bt2020nc"
    std::string primaries; // e.g. "bt2020"
    std::string transfer;  // e.g. "arib-std-b67"
    int width = 0;         // video only, as stored: "1920x1080 [SAR 1:1 DAR 16:9]"; 0 when none
    int height = 0;
    double frame_rate = 0; // video only: "25 fps", "29.97 fps"; 0 when not printed
};

struct MediaStreams
{
    std::vector<MediaStream> streams;
    std::vector<std::string> global_tags; // names of the input's own tags, in order

    // The first video stream that is not an attached picture; null when none.
    const MediaStream* main_video() const;
};

MediaStreams parse_media_streams(std::string_view description);

// Bits per sample of a pixel format: 10 for "yuv420p10le" and "p010le", 8
// for "yuv420p", "rgb24" and anything else without a depth in its name.
int bit_depth(std::string_view pixel_format);

} // namespace calm
