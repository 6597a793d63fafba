#include "loop_commands.h"

#include "core/job/transform_streams.h"
#include "core/media/timecode.h"
#include "core/passes/vidstab_filters.h"
#include "core/text/numbers.h"

#include <exception>

namespace calm {

namespace {

std::string size_text(const LoopSize& size, char between)
{
    return std::to_string(size.width) + between + std::to_string(size.height);
}

} // namespace

CommandLine loop_analysis_command(const std::string& program, const MediaInfo& media,
                                  const Parameters& parameters, const LoopWindow& window,
                                  const LoopSize& size, const std::string& before_file)
{
    // Seeking in front of the input jumps instead of decoding up to the time; the
    // stream is the one the job steadies, never a cover picture.
    CommandLine line(program);
    line.text(" -ss " + clock_from_seconds(window.start) + " -t " +
              clock_from_seconds(window.length) + " -i ")
        .file(media.filename)
        .text(analysis_stream_option(media) + " -an -sn -dn -map_metadata -1 -frames:v " +
              std::to_string(size.max_frames) + " -y -vf " + prefix_for(media) +
              "scale=" + size_text(size, ':') + ",format=yuv420p," + detect_filter(parameters) +
              " -f rawvideo ")
        .file(before_file);
    return line;
}

CommandLine loop_transform_command(const std::string& program, const Parameters& parameters,
                                   const LoopSize& size, const std::string& before_file,
                                   const std::string& after_file)
{
    CommandLine line(program);
    line.text(" -f rawvideo -pix_fmt yuv420p -video_size " + size_text(size, 'x') + " -i ")
        .file(before_file)
        .text(" -y -vf " + transform_filter(parameters) + " -pix_fmt yuv420p -f rawvideo ")
        .file(after_file);
    return line;
}

double output_frame_rate(const std::string& text)
{
    // The last output header: the input's tags may print one of their own
    // before it, and the output carries none of them (-map_metadata -1).
    auto output = text.rfind("\nOutput #0");
    if (output == std::string::npos && text.rfind("Output #0", 0) == 0)
        output = 0;
    if (output == std::string::npos)
        return 0;
    const auto video = text.find("Video:", output);
    if (video == std::string::npos)
        return 0;
    const auto line_end = text.find('\n', video);
    const std::string line = text.substr(video, line_end - video);
    const auto fps = line.find(" fps");
    if (fps == std::string::npos)
        return 0;
    const auto start = line.rfind(' ', fps - 1);
    if (start == std::string::npos)
        return 0;
    try {
        const long double rate = read_float(line.substr(start + 1, fps - start - 1));
        return rate > 0 ? static_cast<double>(rate) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace calm
