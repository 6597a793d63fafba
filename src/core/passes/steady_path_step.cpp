/*
 * Turns the parameters into steady-path options and, for the steady camera path, reads the
 * folder's analysis file, plans the path with plan_steady_path and writes its transforms to the
 * steady-path file. The options are checked before the frame sizes, and the file is opened for
 * writing only once a path has been planned.
 */
#include "steady_path_step.h"

#include "core/text/numbers.h"
#include "core/text/path_name.h"
#include "core/text/trim.h"
#include "vidstab_filters.h"

#include <fstream>

namespace calm {

std::optional<SteadyPathOptions> steady_path_options(const Parameters& parameters,
                                                     std::string& reason)
{
    SteadyPathOptions options;
    const auto smoothing = whole_number(trimmed(parameters.smoothing));
    // Smoothing must be 0 or more, while zoom may be any whole number, negative included.
    if (!smoothing || *smoothing < 0) {
        reason = "Smoothing '" + parameters.smoothing + "' is no whole number of 0 or more";
        return std::nullopt;
    }
    // A blank zoom is no zoom.
    const auto zoom = trimmed(parameters.zoom).empty() ? std::optional<std::int32_t>(0)
                                                       : whole_number(trimmed(parameters.zoom));
    if (!zoom) {
        reason = "Zoom '" + parameters.zoom + "' is no whole number";
        return std::nullopt;
    }
    options.smoothing = *smoothing;
    options.zoom_percent = *zoom;
    // Every automatic zoom setting other than off turns it on.
    options.automatic_zoom = parameters.optzoom != AutoZoom::off;
    options.tripod = parameters.tripod;
    return options;
}

bool plan_camera_path(const std::string& folder, FrameSize rendered, FrameSize analysed,
                      const Parameters& parameters, std::string& reason)
{
    if (parameters.camera_path != CameraPath::steady)
        return true;
    auto options = steady_path_options(parameters, reason);
    if (!options)
        return false;
    if (rendered.width <= 0 || rendered.height <= 0 || analysed.width <= 0 ||
        analysed.height <= 0) {
        reason = "The frame size of the video is not known";
        return false;
    }
    // The planned shifts are scaled from the analysed size to this rendered size.
    options->scale_to = rendered;
    std::ifstream analysis(as_path(folder + analysis_file_name), std::ios::binary);
    const auto path = plan_steady_path(analysis, analysed, *options, reason);
    if (!path)
        return false;
    std::ofstream out(as_path(folder + steady_path_file_name), std::ios::binary | std::ios::trunc);
    out << path->transforms;
    out.close();
    // Checked after close, so a failed final flush also counts as a failed write.
    if (!out) {
        reason = "Unable to write to " + folder + steady_path_file_name;
        return false;
    }
    return true;
}

} // namespace calm
