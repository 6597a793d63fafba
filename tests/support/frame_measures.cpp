#include "frame_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace calm::test {

namespace {

// The region searched by block matching: the centre half, kept far enough
// from the edges for every tried shift.
struct Region
{
    int x0, x1, y0, y1;
};

constexpr int search_range = 32;

Region centre(const Frames& f, int margin)
{
    return {std::max(margin, f.width / 4), std::min(f.width - margin, 3 * f.width / 4),
            std::max(margin, f.height / 4), std::min(f.height - margin, 3 * f.height / 4)};
}

// The whole-frame shift from frame a to frame b, by block matching the centre.
double shift_between(const Frames& frames, const std::vector<unsigned char>& a,
                     const std::vector<unsigned char>& b)
{
    const Region c = centre(frames, search_range);
    const int w = frames.width;
    long long best = std::numeric_limits<long long>::max();
    int best_dx = 0, best_dy = 0;
    for (int dy = -search_range; dy <= search_range; ++dy)
        for (int dx = -search_range; dx <= search_range; ++dx) {
            long long sad = 0;
            for (int y = c.y0; y < c.y1; y += 4)
                for (int x = c.x0; x < c.x1; x += 4)
                    sad += std::abs(a[y * w + x] - b[(y + dy) * w + x + dx]);
            // Ties go to the smaller shift, so a still frame shows none.
            if (sad < best ||
                (sad == best && dx * dx + dy * dy < best_dx * best_dx + best_dy * best_dy)) {
                best = sad;
                best_dx = dx;
                best_dy = dy;
            }
        }
    return std::hypot(best_dx, best_dy);
}

} // namespace

double mean_global_motion(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i)
        total += shift_between(frames, frames.luma[i - 1], frames.luma[i]);
    return total / static_cast<double>(frames.luma.size() - 1);
}

double mean_offset_from_first(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i)
        total += shift_between(frames, frames.luma[0], frames.luma[i]);
    return total / static_cast<double>(frames.luma.size() - 1);
}

int frames_with_black_edge(const Frames& frames)
{
    // Dark enough for black after encoding and sharpening; the texture's own
    // dark cells never fill a whole line.
    constexpr int dark = 32;
    const int w = frames.width;
    const int h = frames.height;
    int count = 0;
    for (const auto& luma : frames.luma) {
        auto dark_line = [&](int start, int step, int n) {
            for (int i = 0; i < n; ++i)
                if (luma[static_cast<std::size_t>(start + i * step)] > dark)
                    return false;
            return true;
        };
        if (dark_line(0, 1, w) || dark_line((h - 1) * w, 1, w) || dark_line(0, w, h) ||
            dark_line(w - 1, w, h))
            ++count;
    }
    return count;
}

double mean_frame_difference(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    const Region c = centre(frames, 0);
    const int w = frames.width;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i) {
        long long sum = 0, count = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x, ++count)
                sum += std::abs(frames.luma[i - 1][y * w + x] - frames.luma[i][y * w + x]);
        total += static_cast<double>(sum) / static_cast<double>(count);
    }
    return total / static_cast<double>(frames.luma.size() - 1);
}

} // namespace calm::test
