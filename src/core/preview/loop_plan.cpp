/*
 * Arithmetic for the steady preview's loop: where its window lies, why a clip cannot loop, and how
 * large its frames may be. Unreadable sizes count as 0. Sides are rounded down to even numbers,
 * with a floor of 32.
 */
#include "loop_plan.h"

#include "core/media/probe_parse.h"
#include "core/media/timecode.h"
#include "core/text/numbers.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace calm {

namespace {

constexpr int smallest_side = 32;

int whole_or_zero(const std::string& text)
{
    const auto n = whole_number(text);
    return n ? *n : 0;
}

int even_at_least_smallest(double side)
{
    // For example, 213.7 becomes 212 and 20 becomes 32.
    const int n = static_cast<int>(std::floor(side / 2)) * 2;
    return std::max(n, smallest_side);
}

} // namespace

LoopWindow loop_window(double duration, double at)
{
    // A 3 s clip loops whole as {0, 3}; a negative duration gives length 0.
    if (duration <= loop_span_seconds)
        return {0, std::max(duration, 0.0)};
    // In a 10 s clip, a time of 9 s would start the window at 7; it is clamped to 6. A time of 1 s
    // clamps the start to 0.
    const double start = std::clamp(at - loop_span_seconds / 2, 0.0, duration - loop_span_seconds);
    return {start, loop_span_seconds};
}

NoLoop why_no_loop(const MediaInfo& media)
{
    if (!media.loaded())
        return NoLoop::nothing_loaded;
    if (media.no_video || whole_or_zero(media.width) <= 0 || whole_or_zero(media.height) <= 0)
        return NoLoop::no_video;
    try {
        // If the duration text cannot be read, seconds_from_clock throws, which reports
        // no_duration.
        return seconds_from_clock(media.duration) >= shortest_loop_seconds ? NoLoop::none
                                                                           : NoLoop::too_short;
    } catch (const std::exception&) {
        return NoLoop::no_duration;
    }
}

std::size_t yuv420_frame_bytes(int width, int height)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Odd sides round the chroma up: 5x3 gives 15 + 2·3·2 = 27 bytes.
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

LoopSize loop_size(const MediaInfo& media, int box_width, int box_height, std::size_t budget)
{
    double w = whole_or_zero(media.width);
    double h = whole_or_zero(media.height);
    // A clip stored quarter-turned is measured upright, so it fits the box the way it is shown.
    if (quarter_turned(media.rotation))
        std::swap(w, h);
    if (w <= 0 || h <= 0 || box_width <= 0 || box_height <= 0)
        return {};
    double scale = std::min({box_width / w, box_height / h, 1.0});
    const double planned_frames = loop_span_seconds * loop_rate_planned + 1;
    // Two halves of 241 frames, at 1.5 bytes a pixel. Bytes grow with the square of the scale,
    // hence the square root. For example, 1920x1080 against 96 MiB: the ratio is about 0.067, so
    // the scale is about 0.259, giving 496x278.
    const double planned_bytes = 2 * planned_frames * w * scale * h * scale * 1.5;
    if (planned_bytes > static_cast<double>(budget))
        scale *= std::sqrt(static_cast<double>(budget) / planned_bytes);
    LoopSize size;
    size.width = even_at_least_smallest(w * scale);
    size.height = even_at_least_smallest(h * scale);
    // Taken again after rounding: 496x278 makes 206,832-byte frames, so 96 MiB holds 243 frames of
    // both halves.
    size.max_frames = static_cast<int>(budget / (2 * yuv420_frame_bytes(size.width, size.height)));
    return size;
}

} // namespace calm
