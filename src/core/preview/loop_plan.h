#pragma once
// Where the steady preview's loop lies in the clip and how big its frames
// are. Pure arithmetic: the commands and the view are built from it.

#include "core/media/media_info.h"

#include <cstddef>

namespace calm {

// The loop spans this long around the slider's time.
inline constexpr double loop_span_seconds = 4.0;
// Below this vid.stab has too few frames to find any motion worth judging.
inline constexpr double shortest_loop_seconds = 0.5;
// The frames of both halves together stay within this many bytes: in the
// main window's preview, and in the comparison window, whose halves may
// fill a screen (two 960x540 halves of 4 s at 60 frames a second).
inline constexpr std::size_t loop_memory_budget = 96u * 1024 * 1024;
inline constexpr std::size_t large_loop_memory_budget = 384u * 1024 * 1024;
// The budget is shared out so that a clip of up to this rate loops whole.
inline constexpr int loop_rate_planned = 60;

struct LoopWindow
{
    double start = 0;  // seconds into the clip
    double length = 0; // seconds
};

// loop_span_seconds centred on `at`, shifted to stay inside the clip; the
// whole clip when it is shorter.
LoopWindow loop_window(double duration, double at);

// Why the loaded video cannot be looped, or none when it can: it has a
// video stream with a known size, and a duration of at least
// shortest_loop_seconds. Throws nothing.
enum class NoLoop {
    none,
    nothing_loaded,
    no_video,    // no video stream, or none of a known frame size
    no_duration, // not a clock text
    too_short,   // under shortest_loop_seconds
};
NoLoop why_no_loop(const MediaInfo& media);

inline bool loop_possible(const MediaInfo& media)
{
    return why_no_loop(media) == NoLoop::none;
}

struct LoopSize
{
    int width = 0;  // even, as 4:2:0 frames and vid.stab need
    int height = 0; // even
    int max_frames = 0;
};

// The frame size that fits (box_width x box_height) device pixels with the
// clip's aspect (upright, when the clip is stored turned), never larger
// than the clip's own frames (the view scales them up), shrunk until
// loop_span_seconds at loop_rate_planned fit the budget as 4:2:0 frames
// for both halves. Each side at least 32 pixels, vid.stab's smallest field.
// max_frames is how many frames the budget holds at that size.
LoopSize loop_size(const MediaInfo& media, int box_width, int box_height,
                   std::size_t budget = loop_memory_budget);

// Bytes of one 4:2:0 frame: a full luma plane, two quarter chroma planes.
std::size_t yuv420_frame_bytes(int width, int height);

} // namespace calm
