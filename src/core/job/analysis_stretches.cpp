/*
 * Cuts the analysis into stretches of about equal frame count and builds one converter command per
 * stretch. Afterwards it reads back, from the converter's output, the time of the frame each
 * stretch really started on. plan_stretches gives the ranges and seek texts, stretch_command turns
 * a range into a command writing the file stretch_result_name gives, and first_frame_seconds reads
 * the lines first_frame_marker picks out.
 */
#include "analysis_stretches.h"

#include "commands.h"
#include "transform_streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace calm {

std::vector<AnalysisStretch> plan_stretches(const FrameTimes& frames, int runs)
{
    const long long count = static_cast<long long>(frames.times.size());
    const std::vector<AnalysisStretch> whole = {{0, count, {}}};
    if (runs < 2 || !constant_rate(frames))
        return whole;
    const double seconds = frames_duration(frames);
    // Three caps apply; e.g. 30 s with runs 4 gives min(4, 8, 15) = 4, while 5 s gives floor(5 /
    // 2) = 2.
    const long long n =
        std::min<long long>({runs, most_stretches,
                             static_cast<long long>(std::floor(seconds / least_stretch_seconds))});
    if (n < 2)
        return whole;
    std::vector<AnalysisStretch> stretches;
    for (long long k = 0; k < n; ++k) {
        // Seams fall at count*k/n by integer division; e.g. 100 frames in 4 give 0, 25, 50, 75,
        // and stretch 1 runs from 25 - 8 = 17 to 50.
        const long long seam = count * k / n;
        AnalysisStretch stretch{k == 0 ? 0 : seam - seam_lead, count * (k + 1) / n, {}};
        if (k > 0) {
            const auto at = static_cast<std::size_t>(stretch.first_frame);
            const auto seek = seek_text_before(frames, at);
            // A start before frame 1, or no seek point for it, gives up the whole split and
            // returns the single stretch.
            if (stretch.first_frame < 1 || !seek)
                return whole;
            stretch.seek = *seek;
            stretch.seek_micro = *seek_micro_before(frames, at);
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
                            std::size_t index, bool last, const std::string& tag)
{
    std::string filters = analysis_filters(media, parameters);
    constexpr std::string_view result = "result=calm.trf";
    // The last result=calm.trf is renamed so each stretch writes its own file, e.g. calm-2.trf;
    // without it the filters stay as they are.
    if (const auto at = filters.rfind(result); at != std::string::npos)
        filters.replace(at, result.size(), "result=" + stretch_result_name(index));
    // e.g. first 17 and end 50 put trim=end_frame=33 in front of the analysis filters.
    if (!last)
        filters = "trim=end_frame=" + std::to_string(stretch.end_frame - stretch.first_frame) +
                  "," + filters;
    // One copy of the video goes through a one-frame trim and the tagged showinfo into nullsink,
    // so only the first frame is described; the other carries the analysis.
    filters =
        "split[calm][first];[first]trim=end_frame=1,showinfo@" + tag + ",nullsink;[calm]" + filters;
    CommandLine line(program);
    if (!stretch.seek.empty())
        line.text(" -ss " + stretch.seek);
    // The same video as the single run's, never a cover picture.
    line.text(" -i ")
        .file(media.filename)
        .text(analysis_stream_option(media) + " -an -sn -dn -y -vf " + filters + " -f null -");
    return line;
}

std::string first_frame_marker(const std::string& tag)
{
    return "[showinfo@" + tag + " @ ";
}

namespace {

// The whole number that starts text after its blanks; nothing when none does.
std::optional<long long> leading_number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    long long value = 0;
    // Parsing stops at the first character outside the number, so "128 pts_time" yields 128.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long double> first_frame_seconds(const std::vector<std::string>& lines,
                                               const std::string& tag)
{
    const std::string marker = first_frame_marker(tag);
    std::optional<long long> numerator, denominator, pts;
    int firsts = 0;
    for (const std::string_view line : lines) {
        if (!line.starts_with(marker))
            continue;
        const auto close = line.find("] ");
        if (close == std::string_view::npos)
            continue;
        const std::string_view said = line.substr(close + 2);
        if (said.starts_with("config in time_base: ")) {
            // 21 is the length of "config in time_base: "; "1/12800, frame_rate..." gives 1 and
            // 12800.
            const std::string_view base = said.substr(21);
            const auto slash = base.find('/');
            if (slash == std::string_view::npos)
                return std::nullopt;
            numerator = leading_number(base.substr(0, slash));
            denominator = leading_number(base.substr(slash + 1));
        } else if (said.starts_with("n:") && leading_number(said.substr(2)) == 0) {
            const auto at = said.find(" pts:");
            if (at == std::string_view::npos)
                return std::nullopt;
            pts = leading_number(said.substr(at + 5));
            ++firsts;
        }
    }
    if (firsts != 1 || !numerator || !denominator || !pts || *numerator <= 0 || *denominator <= 0)
        return std::nullopt;
    // e.g. pts 128 at 1/12800 gives 0.01 s.
    return static_cast<long double>(*pts) * *numerator / *denominator;
}

} // namespace calm
