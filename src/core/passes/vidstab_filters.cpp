/*
 * Builds the converter's filter strings for the two vid.stab passes. The detect pass is an
 * optional even crop and planar conversion, an optional downscale, then vidstabdetect. The
 * transform pass either reads the planned steady-path file with vid.stab's own smoothing and zoom
 * set to zero, or reads the analysis file with the user's smoothing and options. Both passes end
 * with the same sharpening. Frame sizes come from the main video stream, or else from the probed
 * width and height texts, swapped for a quarter turn and rounded down to even.
 */
#include "vidstab_filters.h"

#include "core/media/probe_parse.h"
#include "core/text/numbers.h"
#include "core/text/trim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace calm {

namespace {

// A size that whole_number cannot read counts as even.
bool odd(const std::string& size)
{
    const auto n = whole_number(size);
    return n && *n % 2 != 0;
}

std::string analysis_tripod(const Parameters& parameters)
{
    return parameters.tripod ? ":tripod=1" : "";
}

// The border and tripod options that follow the smoothing, each only when
// it differs from vid.stab's own default, so that with the defaults the
// pass runs the command it always did. A blank zoom is no zoom.
std::string transform_extras(const Parameters& parameters)
{
    std::string options;
    const auto zoom = whole_number(parameters.zoom);
    // The zoom text goes out as written, and is left out when it is blank or reads as 0.
    if (!trimmed(parameters.zoom).empty() && (!zoom || *zoom != 0))
        options += ":zoom=" + parameters.zoom;
    if (parameters.optzoom != AutoZoom::fixed)
        options += ":optzoom=" + std::to_string(static_cast<int>(parameters.optzoom));
    if (parameters.crop == Borders::black)
        options += ":crop=black";
    if (parameters.tripod)
        options += ":tripod=1";
    return options;
}

constexpr const char* sharpening = ",unsharp=5:5:1.0:5:5:0.0";

} // namespace

bool needs_even_crop(const MediaInfo& media)
{
    return odd(media.width) || odd(media.height);
}

bool needs_planar_frames(const MediaInfo& media)
{
    static constexpr std::array<std::string_view, 11> planar = {
        "yuv420p",  "yuv422p",  "yuv444p",  "yuv410p",  "yuv411p", "yuv440p",
        "yuvj420p", "yuvj422p", "yuvj444p", "yuva420p", "gray",
    };
    // An empty pixel format asks for no conversion, but any named format outside this list does.
    return !media.pixel_format.empty() &&
           std::find(planar.begin(), planar.end(), media.pixel_format) == planar.end();
}

std::string prefix_for(const MediaInfo& media)
{
    return std::string(needs_even_crop(media) ? even_crop : "") +
           (needs_planar_frames(media) ? planar_frames : "");
}

std::string detect_filter(const Parameters& parameters)
{
    return "vidstabdetect=shakiness=" + parameters.shakiness + ":accuracy=" + parameters.accuracy +
           ":stepsize=" + parameters.stepsize + ":mincontrast=" + parameters.mincontrast +
           analysis_tripod(parameters) + ":result=" + analysis_file_name;
}

std::string transform_filter(const Parameters& parameters)
{
    // The planned file already holds the smoothed path, so smoothing, optzoom and zoom are zeroed
    // and only the black-border choice carries over.
    if (parameters.camera_path == CameraPath::steady)
        return std::string("vidstabtransform=input=") + steady_path_file_name +
               ":relative=0:smoothing=0:optzoom=0:zoom=0" +
               (parameters.crop == Borders::black ? ":crop=black" : "") + sharpening;
    return std::string("vidstabtransform=input=") + analysis_file_name +
           ":smoothing=" + parameters.smoothing + transform_extras(parameters) + sharpening;
}

std::string analysis_filters(const MediaInfo& media, const Parameters& parameters)
{
    const FrameSize full = filtered_frame_size(media);
    const FrameSize analysed = analysed_frame_size(media, parameters);
    // The scale step appears only when the analysed size differs from the full filtered size.
    const std::string reduce = analysed.width != full.width || analysed.height != full.height
                                   ? "scale=" + std::to_string(analysed.width) + ":" +
                                         std::to_string(analysed.height) + ","
                                   : "";
    return prefix_for(media) + reduce + detect_filter(parameters);
}

FrameSize filtered_frame_size(const MediaInfo& media)
{
    FrameSize size;
    // A stream with a positive width gives both sides; otherwise both probed texts must read as
    // positive numbers, else the size stays as FrameSize starts.
    if (const MediaStream* video = media.streams.main_video(); video && video->width > 0)
        size = {video->width, video->height};
    else if (const auto w = whole_number(media.width), h = whole_number(media.height);
             w && h && *w > 0 && *h > 0)
        size = {*w, *h};
    if (quarter_turned(media.rotation))
        std::swap(size.width, size.height);
    // Odd sides round down to even: 1921x1081 becomes 1920x1080.
    return {size.width / 2 * 2, size.height / 2 * 2};
}

FrameSize analysed_frame_size(const MediaInfo& media, const Parameters& parameters)
{
    const FrameSize full = filtered_frame_size(media);
    // Reduction applies only to the steady path with analysis_at_1080p set and a known size.
    if (parameters.camera_path != CameraPath::steady || !parameters.analysis_at_1080p ||
        full.width <= 0 || full.height <= 0)
        return full;
    const bool portrait = full.height > full.width;
    const double long_side = portrait ? full.height : full.width;
    const double short_side = portrait ? full.width : full.height;
    // The long side is fitted to reduced_analysis_size.width and the short side to its height, and
    // the scale is never above 1.
    const double scale = std::min(
        {1.0, reduced_analysis_size.width / long_side, reduced_analysis_size.height / short_side});
    if (scale >= 1)
        return full;
    const auto even = [&](int side) {
        // Each side becomes the nearest even number, at least 2: at scale 0.5, 1366 gives
        // lround(341.5) = 342, so 684.
        return std::max(2, static_cast<int>(std::lround(side * scale / 2)) * 2);
    };
    return {even(full.width), even(full.height)};
}

} // namespace calm
