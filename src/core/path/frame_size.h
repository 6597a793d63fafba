#pragma once

namespace calm {

// The size in pixels of the frames vid.stab works on.
struct FrameSize
{
    int width = 0;
    int height = 0;
};

} // namespace calm
