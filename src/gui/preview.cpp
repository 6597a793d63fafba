#include "preview.h"

#include "core/converter/runner.h"
#include "core/media/probe_parse.h"
#include "core/preview/preview_use.h"
#include "core/text/numbers.h"
#include "core/text/path_name.h"
#include "gui/widgets/image_view.h"
#include "system/file_commit.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace calm {

namespace {

// A folder where the frame cannot be made is named before the converter runs;
// the converter itself would only say that its write failed.
bool frame_can_be_written(const std::string& frame, std::string& reason)
{
    std::string why;
    switch (make_new_file(frame, why)) {
    case NewFile::made: {
        std::error_code ec;
        std::filesystem::remove(as_path(frame), ec);
        return true;
    }
    case NewFile::name_taken:
        why = "File exists";
        break;
    case NewFile::failed:
        break;
    }
    reason = "Cannot write " + frame + ": " + why;
    return false;
}

} // namespace

long long preview_height(const std::string& width, const std::string& height, int view_width)
{
    const long double h = read_float(height);
    const long double w = read_float(width);
    return round_half_even(h / w * view_width);
}

CommandLine preview_command(const std::string& converter, const std::string& video,
                            const std::string& seek, int width, long long height,
                            const std::string& frame_file)
{
    // Seeking before the input makes the converter jump instead of decoding up to the time.
    return CommandLine(converter)
        .text(" -ss " + seek + " -i ")
        .file(video)
        .text(" -y -vframes 1 -s " + std::to_string(width) + "x" + std::to_string(height) + " ")
        .file(frame_file);
}

std::string preview_file(const std::string& folder)
{
    return folder + "preview.bmp";
}

bool grab_preview(std::string& code, const std::string& video, const std::string& seek,
                  const MediaInfo& info, ImageView& view, const Environment& env,
                  const std::string& frame)
{
    // In device pixels, so a high-density screen gets a sharp frame.
    const int width = static_cast<int>(std::lround(view.width() * view.devicePixelRatioF()));
    // The converter turns a frame stored sideways upright as it decodes.
    const bool turned = quarter_turned(info.rotation);
    const long long height = turned ? preview_height(info.height, info.width, width)
                                    : preview_height(info.width, info.height, width);

    std::error_code ec;
    std::filesystem::remove(as_path(frame), ec);
    if (std::filesystem::exists(as_path(frame), ec))
        throw std::runtime_error("Cannot replace the preview frame " + frame);

    if (!frame_can_be_written(frame, code))
        return false;

    PreviewUse use;
    if (!run_converter(use, preview_command(converter_path(env), video, seek, width, height, frame),
                       code, env))
        return false;
    if (std::filesystem::exists(as_path(frame), ec)) {
        view.load(frame);
        return true;
    }
    // No frame and a converter that failed (the video gone, unreadable): say
    // so. A seek past the last frame ends well and shows nothing.
    if (use.failed()) {
        code = use.reason();
        return false;
    }
    return true;
}

} // namespace calm
