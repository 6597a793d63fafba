#pragma once
// The step between the two passes when the camera follows the steady path:
// the analysis file in a folder read, the path planned and its transforms
// file written beside it for the transform pass (vidstab_filters.h names
// both). The job and the steady preview take it alike; with vid.stab's
// smoothing there is nothing to do.

#include "core/path/frame_size.h"
#include "core/path/steady_path.h"
#include "core/settings/parameters.h"

#include <optional>
#include <string>

namespace calm {

// The path's options as the parameters give them. Nothing, with the reason,
// for a smoothing or a zoom that is no whole number.
std::optional<SteadyPathOptions> steady_path_options(const Parameters& parameters,
                                                     std::string& reason);

// True at once for vid.stab's smoothing. Otherwise plans from folder's
// analysis file, made on frames of the analysed size, and writes the path's
// file for frames of the rendered size (the shifts scaled by their ratio);
// false, with the reason, when the analysis cannot be read or the file not
// written.
bool plan_camera_path(const std::string& folder, FrameSize rendered, FrameSize analysed,
                      const Parameters& parameters, std::string& reason);

} // namespace calm
