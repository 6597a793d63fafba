#pragma once
// The luma planes of one half of the steady preview's loop, for the measures
// of frame_measures.h.

#include "core/preview/steady_loop.h"
#include "frame_measures.h"

namespace calm::test {

inline Frames loop_half(const SteadyLoop& loop, bool after)
{
    Frames frames;
    frames.width = loop.width;
    frames.height = loop.height;
    const std::size_t plane = static_cast<std::size_t>(loop.width) * loop.height;
    for (int i = 0; i < loop.frames; ++i) {
        const unsigned char* f = after ? loop.after_frame(i) : loop.before_frame(i);
        frames.luma.emplace_back(f, f + plane);
    }
    return frames;
}

} // namespace calm::test
