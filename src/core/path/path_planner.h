#pragma once
// A smooth camera path through a shaky one, and the correction of each
// frame that shows it. The planned path is the one that best balances three
// costs: straying from the real path (each frame corrected as little as
// possible), bending (the third differences of its turn and shift, so that
// it keeps still, pans and eases in and out without a jolt) and showing
// what lies outside the source (each pixel the crop window's corners leave
// the frame by, squared and weighed heavily). So the window stays inside
// the frame wherever the shake allows, and where it cannot, the path gives
// way only as far as it must.
//
// The balance of bending against straying sets a cut-off: motion slower than
// a period of cut_off_frames is kept as the camera's own, faster motion is
// taken out. The whole plan is one banded linear system per round, solved
// again while the set of corners outside the frame changes.

#include "camera_path.h"
#include "correction.h"

#include <vector>

namespace calm {

struct PlanSettings
{
    // Motion with a period shorter than this many frames is shake; 0 holds
    // the camera still on the first frame.
    double cut_off_frames = 120;
    double crop = 1; // the window's scale in the source, below 1 zooms in
};

std::vector<Correction> plan_corrections(const std::vector<PathPoint>& path, FrameSize size,
                                         const PlanSettings& settings);

struct BorderShown
{
    double mean_share = 0;  // of the picture, over all frames
    double frame_share = 0; // of the frames that show any
};

BorderShown border_shown(const std::vector<Correction>& corrections, FrameSize size);

} // namespace calm
