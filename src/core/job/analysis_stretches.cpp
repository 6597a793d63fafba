#include "analysis_stretches.h"

#include "commands.h"
#include "transform_streams.h"

#include <algorithm>
#include <cmath>

namespace calm {

std::vector<AnalysisStretch> plan_stretches(const FrameTimes& frames, int runs)
{
    const long long count = static_cast<long long>(frames.times.size());
    const std::vector<AnalysisStretch> whole = {{0, count, {}}};
    if (runs < 2 || !constant_rate(frames))
        return whole;
    const double seconds = frames_duration(frames);
    const long long n =
        std::min<long long>({runs, most_stretches,
                             static_cast<long long>(std::floor(seconds / least_stretch_seconds))});
    if (n < 2)
        return whole;
    std::vector<AnalysisStretch> stretches;
    for (long long k = 0; k < n; ++k) {
        const long long seam = count * k / n;
        AnalysisStretch stretch{k == 0 ? 0 : seam - seam_lead, count * (k + 1) / n, {}};
        if (k > 0) {
            const auto seek =
                seek_text_before(frames, static_cast<std::size_t>(stretch.first_frame));
            if (stretch.first_frame < 1 || !seek)
                return whole;
            stretch.seek = *seek;
        }
        stretches.push_back(stretch);
    }
    return stretches;
}

std::string stretch_result_name(std::size_t index)
{
    return "calm-" + std::to_string(index) + ".trf";
}

CommandLine stretch_command(const std::string& program, const MediaInfo& media,
                            const Parameters& parameters, const AnalysisStretch& stretch,
                            std::size_t index, bool last)
{
    std::string filters = analysis_filters(media, parameters);
    constexpr std::string_view result = "result=calm.trf";
    if (const auto at = filters.rfind(result); at != std::string::npos)
        filters.replace(at, result.size(), "result=" + stretch_result_name(index));
    if (!last)
        filters = "trim=end_frame=" + std::to_string(stretch.end_frame - stretch.first_frame) +
                  "," + filters;
    CommandLine line(program);
    if (!stretch.seek.empty())
        line.text(" -ss " + stretch.seek);
    // The same video as the single run's, never a cover picture.
    line.text(" -i ")
        .file(media.filename)
        .text(analysis_stream_option(media) + " -an -sn -dn -y -vf " + filters + " -f null -");
    return line;
}

} // namespace calm
