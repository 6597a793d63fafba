#pragma once
// Where the camera pointed in each frame, relative to the first: the frame
// motions strung together. A point p of frame n lies at R(angle) p + (x, y)
// in frame 0, in coordinates centred as vid.stab centres them. Angles are
// summed, never wrapped, so a path that turns on stays continuous.

#include "frame_motion.h"

#include <vector>

namespace calm {

struct PathPoint
{
    double angle = 0;
    double x = 0;
    double y = 0;
};

// motions[n] takes frame n to frame n - 1 (motions[0], the first frame's,
// is not looked at). A motion that is not known counts as none, so a frame
// whose motion could not be told (a scene cut, a blank frame) moves the path
// by nothing rather than by a guess.
std::vector<PathPoint> camera_path(const std::vector<FrameMotion>& motions);

// For an analysis measured against one reference frame (the tripod mode),
// each motion already takes its frame to the first; a frame whose motion
// is not known keeps the place of the frame before it.
std::vector<PathPoint> camera_path_from_reference(const std::vector<FrameMotion>& motions);

} // namespace calm
