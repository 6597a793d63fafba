#pragma once
// How the camera moved between two frames, fitted to the frame's local
// motions: a turn and a shift (a rigid motion), in coordinates centred on the
// frame's middle as vid.stab centres them ((width / 2, height / 2), whole
// numbers). Fields that move on their own, such as a person walking through
// the picture, must not move the camera: the fit is reweighted until only
// the fields that agree with the picture as a whole carry it.

#include "frame_size.h"
#include "local_motions.h"

namespace calm {

// A point p of frame n lies at R(angle) p + (x, y) in frame n - 1.
struct FrameMotion
{
    double angle = 0; // radians
    double x = 0;
    double y = 0;
    bool known = false; // false: no motion could be told (no fields, or no agreement)
};

FrameMotion estimate_frame_motion(const FrameMotions& motions, FrameSize size);

} // namespace calm
