#pragma once
// The local motions that the analysis pass (vid.stab's detection) writes,
// read from its text file:
//
//   VID.STAB 1
//   #      accuracy = 15
//   Frame 1 (List 0 [])
//   Frame 2 (List 57 [(LM 2 -1 452 81 48 0.902945 5.037760),(LM 0 0 346 81 48 ...)])
//
// Each (LM vx vy fx fy size contrast match) says that the field of size
// pixels centred at (fx, fy) in this frame is found at (fx + vx, fy + vy) in
// the frame before it; coarse and fine fields share one list. A lower match
// is a better match. The first frame, and a frame where nothing could be
// measured, has an empty list.

#include <functional>
#include <istream>
#include <string_view>
#include <vector>

namespace calm {

struct LocalMotion
{
    double vx = 0, vy = 0; // where the field went, in pixels
    double fx = 0, fy = 0; // the field's centre in the frame
    double size = 0;
    double contrast = 0;
    double match = 0;
};

using FrameMotions = std::vector<LocalMotion>;

// Hands each frame's list to take, in order, as it reads them: a long
// clip's file runs to hundreds of megabytes and is never held whole. False
// for a text that is not a whole such file: another first line, frames not
// numbered 1, 2, 3, ..., a list whose count differs from its entries, a
// field that does not read, or a text cut off in the middle of a line (take
// may have had the frames before).
bool read_local_motions(std::istream& in, const std::function<void(const FrameMotions&)>& take);

// One frame's line, "Frame 2 (List 57 [...])", as the frame with this
// number; false when it is not.
bool read_frame_line(std::string_view line, long long number, FrameMotions& motions);

} // namespace calm
