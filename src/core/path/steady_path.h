#pragma once
// The steady path from an analysis file to the transforms file the
// transform pass reads: each frame's motion fitted to its local motions,
// the camera path strung together, a smooth path planned through it and
// each frame's correction written out (see path_planner.h).
//
// The options keep their meaning: a bigger smoothing is smoother (motion
// slower than a period of smoothing x frames_per_smoothing frames is kept),
// 0 and the tripod hold the camera still on the first frame; the zoom adds
// to the automatic zoom, which picks per clip the least zoom whose path
// shows no more border than a sliver now and then.

#include "correction.h"
#include "path_planner.h"

#include <istream>
#include <optional>
#include <string>

namespace calm {

inline constexpr double frames_per_smoothing = 12;
// Beyond this the path is as good as a parabola over the whole clip.
inline constexpr double longest_cut_off_frames = 1200;

struct SteadyPathOptions
{
    int smoothing = 10;
    double zoom_percent = 0; // positive zooms in
    bool automatic_zoom = true;
    bool tripod = false; // the analysis measured each frame against the first
    // The frames the transform pass renders, when the analysis looked at
    // smaller ones; empty: the same.
    FrameSize scale_to;
};

struct SteadyPath
{
    std::string transforms; // the file's text
    double crop = 1;
    BorderShown border;
};

// Nothing, with the reason, for an analysis that does not read whole. Each
// frame's motion is fitted as its line is read; only the motions are kept.
std::optional<SteadyPath> plan_steady_path(std::istream& analysis, FrameSize size,
                                           const SteadyPathOptions& options, std::string& reason);

// The crop the automatic zoom picks for this path: the largest in
// [lowest, highest] whose planned path shows border in at most a few frames
// and a sliver of the picture on average.
double automatic_crop(const std::vector<PathPoint>& path, FrameSize size, double cut_off_frames,
                      double lowest, double highest);

} // namespace calm
