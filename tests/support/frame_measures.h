#pragma once
// Measures of how shaky a video is, computed from its decoded frames' luma
// planes; no converter is involved, so the steady preview's frames in memory
// are measured as well as a file's.

#include <vector>

namespace calm::test {

// The luma planes of every frame, width * height bytes each.
struct Frames
{
    int width = 0;
    int height = 0;
    std::vector<std::vector<unsigned char>> luma;
};

// Mean length, in pixels, of the whole-frame shift between consecutive
// frames, found by block matching the frame's centre.
double mean_global_motion(const Frames& frames);

// Mean length, in pixels, of each frame's shift from the first frame: how
// far the view wanders from where the clip began.
double mean_offset_from_first(const Frames& frames);

// How many frames have a whole outermost row or column that is black, as a
// border the correction uncovered and filled with black.
int frames_with_black_edge(const Frames& frames);

// Mean absolute luma difference between consecutive frames, over the centre.
double mean_frame_difference(const Frames& frames);

} // namespace calm::test
