/*
 * Reads a transforms file and decides whether its analysis can be used. whole_analysis_frames
 * parses the text and counts its frames; checked_analysis reads the file, counts them and compares
 * the count with the clip's, setting why on each refusal.
 */
#include "analysis_check.h"

#include "core/text/path_name.h"
#include "transforms_merge.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calm {

std::optional<long long> whole_analysis_frames(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto file = parse_transforms(text);
    if (!file)
        return std::nullopt;
    // The frame count is the number of motion entries the parse returns.
    return static_cast<long long>(file->motions.size());
}

std::optional<long long> checked_analysis(const std::string& path, std::optional<long long> frames,
                                          std::string& why)
{
    std::ifstream in(as_path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // End of file alone is no failure; any other failed state, such as a file that could not be
    // opened, means unreadable.
    if (!in && !in.eof()) {
        why = "the analysis file cannot be read";
        return std::nullopt;
    }
    const std::string whole = std::move(text).str();
    const auto found = whole_analysis_frames(whole);
    if (!found) {
        why = "the analysis file is cut off or damaged (a full disk loses its end this way)";
        return std::nullopt;
    }
    // Without frames the file only has to be whole; with them, 91 found against 92 expected is
    // refused.
    if (frames && *found != *frames) {
        why = "the analysis file holds " + std::to_string(*found) + " frames of the clip's " +
              std::to_string(*frames) + " (a full disk loses its end this way)";
        return std::nullopt;
    }
    return found;
}

} // namespace calm
