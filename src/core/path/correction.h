#pragma once
// What the transform pass does to one frame: output point o (centred) shows
// the point crop * R(angle) o + (x, y) of the source frame. crop below 1
// zooms in.

#include "frame_motion.h"

namespace calm {

struct Correction
{
    double angle = 0;
    double x = 0;
    double y = 0;
    double crop = 1;
};

// The share of the output picture that shows a place outside the source
// frame (0: none, 1: all), from the window's four corners mapped into the
// frame; pixel centres count, as in the frame's own coordinates.
double outside_share(const Correction& correction, FrameSize size);

} // namespace calm
