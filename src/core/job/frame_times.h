#pragma once
// When each frame of a clip's video is shown, read from a listing of its
// packets that the converter writes without decoding anything:
//
//   client.exe -i "<source>" -an -sn -dn -c copy -y -f framecrc calm-frames.txt
//
//   #tb 0: 1/12800
//   #media_type 0: video
//   0,      -1024,          0,      512,    14021, 0x1ab2be19
//   0,       -512,       2048,      512,      315, 0x58b095f2, F=0x0
//
// The columns are stream, decoding time, presentation time, duration,
// size, checksum and the packet's flags; times count in the time base from
// the clip's start, which is where the converter's -ss counts from too. A
// clip cut without re-encoding starts with packets the decoder never shows,
// flagged for discarding and timed before the start:
//
//   0,      -7680,      -6656,      512,    14728, 0x30c52cc3, F=0x5

#include "core/converter/command_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calm {

inline constexpr const char* frame_list_name = "calm-frames.txt";

// stream_option picks the video the job steadies (" -map 0:N", or empty).
CommandLine frame_list_command(const std::string& program, const std::string& source,
                               const std::string& stream_option);

struct FrameTimes
{
    long long base_numerator = 1; // seconds per tick: numerator / denominator
    long long base_denominator = 1;
    std::vector<long long> times; // presentation times in ticks, in showing order
};

// The frames the decoder shows: packets flagged for discarding are left
// out. Nothing for a listing without a time base, with a frame without a
// time or of any stream but the one video stream.
std::optional<FrameTimes> parse_frame_times(std::string_view listing);

// Frames follow one another at one rate: every step between two frames
// equal within a tick, none zero.
bool constant_rate(const FrameTimes& frames);

// The clip's length by its frames: the span from the first to the last
// frame's time and one step more.
double frames_duration(const FrameTimes& frames);

// The -ss text, in seconds with six decimals, halfway between frame
// `frame` and the one before it, so a frame-exact seek starts at that frame
// whichever way either time is rounded. Nothing for the first frame, a
// frame out of range or a time before the clip's start.
std::optional<std::string> seek_text_before(const FrameTimes& frames, std::size_t frame);

// The same seek in whole microseconds, as the converter reads the text.
std::optional<long long> seek_micro_before(const FrameTimes& frames, std::size_t frame);

// Frame `frame`'s time in seconds from the clip's start.
long double frame_seconds(const FrameTimes& frames, std::size_t frame);

} // namespace calm
