/*
 * Turns an analysis stream into the text of a transforms file. Each frame's motion is fitted as
 * its line is read, and the motions are strung into a camera path, measured from the reference
 * frame in tripod mode. A smooth path is then planned through it with a cut-off and a crop. When
 * the automatic zoom is on, that crop comes from a bisection in which every probe plans the whole
 * path again and measures the border it shows. The corrections' shifts are scaled to the rendered
 * width before they are formatted.
 */
#include "steady_path.h"

#include "camera_path.h"
#include "frame_motion.h"
#include "local_motions.h"
#include "transforms_file.h"

#include <algorithm>

namespace calm {

namespace {

// What the automatic zoom lets pass: border in at most this share of the
// frames, and this share of the picture on average.
constexpr double border_frames_allowed = 0.05;
constexpr double border_area_allowed = 0.00005;
// The automatic search never tries a crop below this; smallest_crop is the floor after the user's
// zoom is taken off as well.
constexpr double lowest_automatic_crop = 0.8;
constexpr double smallest_crop = 0.05;
// Eight halvings narrow [0.8, 1] to a step of 0.2 / 256, about 0.0008.
constexpr int crop_search_rounds = 8;

// Each call plans and measures the whole path, so one call costs as much as a full plan.
bool acceptable(const std::vector<PathPoint>& path, FrameSize size, double cut_off_frames,
                double crop)
{
    const BorderShown border =
        border_shown(plan_corrections(path, size, {cut_off_frames, crop}), size);
    return border.frame_share <= border_frames_allowed && border.mean_share <= border_area_allowed;
}

} // namespace

double automatic_crop(const std::vector<PathPoint>& path, FrameSize size, double cut_off_frames,
                      double lowest, double highest)
{
    // An empty range, or a highest crop that already passes, ends the search at once.
    if (lowest >= highest || acceptable(path, size, cut_off_frames, highest))
        return highest;
    // When even the lowest crop shows too much border, it is returned anyway; no stronger zoom is
    // tried.
    if (!acceptable(path, size, cut_off_frames, lowest))
        return lowest;
    // Bisection: lowest always holds a crop that passed, and highest one that failed. For example,
    // [0.8, 1] probes 0.9 first; if 0.9 passes, the next probe is 0.95.
    for (int round = 0; round < crop_search_rounds; ++round) {
        const double middle = (lowest + highest) / 2;
        (acceptable(path, size, cut_off_frames, middle) ? lowest : highest) = middle;
    }
    return lowest;
}

std::optional<SteadyPath> plan_steady_path(std::istream& analysis, FrameSize size,
                                           const SteadyPathOptions& options, std::string& reason)
{
    std::vector<FrameMotion> motions;
    // A read failure and an analysis with no frames both end here with a reason.
    if (!read_local_motions(analysis,
                            [&](const FrameMotions& fields) {
                                motions.push_back(estimate_frame_motion(fields, size));
                            }) ||
        motions.empty()) {
        reason = "The camera's motion could not be read from the analysis";
        return std::nullopt;
    }
    const auto path = options.tripod ? camera_path_from_reference(motions) : camera_path(motions);

    // Smoothing 10 gives 120 frames, and 100 gives 1200. Anything above 100 is capped at 1200.
    // Tripod mode uses 0, which holds the camera still.
    const double cut_off =
        options.tripod ? 0
                       : std::min(longest_cut_off_frames, options.smoothing * frames_per_smoothing);
    const double zoom = options.zoom_percent / 100;
    // A zoom of 5 % takes 0.05 off. With an automatic crop of 0.9 the result is 0.85, and it never
    // goes below smallest_crop.
    double crop = 1 - zoom;
    if (options.automatic_zoom)
        crop = automatic_crop(path, size, cut_off, lowest_automatic_crop, 1) - zoom;
    crop = std::max(crop, smallest_crop);

    SteadyPath result;
    auto corrections = plan_corrections(path, size, {cut_off, crop});
    // Border is measured before scaling, in pixels of the analysed frames.
    result.border = border_shown(corrections, size);
    // Planned on the analysed frames; the shifts grow with the rendered ones.
    if (options.scale_to.width > 0 && options.scale_to.width != size.width) {
        const double ratio = static_cast<double>(options.scale_to.width) / size.width;
        for (Correction& c : corrections)
            c.x *= ratio, c.y *= ratio;
    }
    result.transforms = format_transforms_file(corrections);
    result.crop = crop;
    return result;
}

} // namespace calm
