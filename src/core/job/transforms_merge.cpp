/*
 * Reads a vid.stab transforms text into views of its header and of each frame's motions, writes
 * such views back out with frames renumbered from 1, and joins the files of consecutive stretches
 * into one. merge_transforms parses each stretch with parse_transforms, checks its overlap against
 * the frames merged so far, appends only the frames past that overlap and hands the result to
 * format_transforms. The merged views point into the stretches' texts, so those texts must stay
 * unchanged until formatting is done.
 */
#include "transforms_merge.h"

#include "core/text/numbers.h"

namespace calm {

namespace {

constexpr std::string_view frame_word = "Frame ";
constexpr std::string_view empty_list = "(List 0 [])";

bool starts_with(std::string_view text, std::string_view head)
{
    // substr clamps to the text's length, so a text shorter than head just compares unequal.
    return text.substr(0, head.size()) == head;
}

} // namespace

std::optional<TransformsFile> parse_transforms(std::string_view text)
{
    // A run cut short ends in the middle of a line.
    if (!starts_with(text, "VID.STAB ") || text.back() != '\n')
        return std::nullopt;
    TransformsFile file;
    bool in_frames = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // The text was checked to end in a line break, so every search finds one and the loop
        // stops exactly at text.size().
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!starts_with(line, frame_word)) {
            if (in_frames)
                return std::nullopt;
            // Set again after each line before the first frame, so header ends up as all of those
            // lines, line breaks included.
            file.header = text.substr(0, at);
            continue;
        }
        in_frames = true;
        const std::string_view rest = line.substr(frame_word.size());
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos)
            return std::nullopt;
        const auto number = whole_number(rest.substr(0, blank));
        const std::string_view motions = rest.substr(blank + 1);
        // The Nth motion read must carry number N, so a gap, a repeat or a first frame other than
        // 1 refuses the text.
        if (!number || *number != static_cast<long long>(file.motions.size()) + 1 ||
            !starts_with(motions, "(") || motions.back() != ')')
            return std::nullopt;
        file.motions.emplace_back(motions);
    }
    return file;
}

std::string format_transforms(const TransformsFile& file)
{
    std::size_t size = file.header.size();
    for (const auto& motions : file.motions)
        size += motions.size() + 20;
    std::string text;
    text.reserve(size);
    text.append(file.header);
    for (std::size_t i = 0; i < file.motions.size(); ++i)
        text.append(frame_word)
            .append(std::to_string(i + 1))
            .append(" ")
            .append(file.motions[i])
            .append("\n");
    return text;
}

std::optional<std::string> merge_transforms(const std::vector<StretchTransforms>& stretches,
                                            long long total_frames)
{
    if (stretches.empty() || stretches.front().first_frame != 0)
        return std::nullopt;
    std::optional<TransformsFile> merged;
    for (const auto& stretch : stretches) {
        auto run = parse_transforms(stretch.text);
        if (!run || run->motions.empty() ||
            static_cast<long long>(run->motions.size()) != stretch.frames)
            return std::nullopt;
        if (!merged) {
            merged = std::move(run);
            continue;
        }
        if (run->header != merged->header)
            return std::nullopt;
        const long long covered = static_cast<long long>(merged->motions.size());
        const long long first = stretch.first_frame;
        const long long count = static_cast<long long>(run->motions.size());
        // The frames both runs analysed, after the later run's first.
        if (first < 0 || covered - (first + 1) < 2 || first + count <= covered ||
            run->motions.front() != empty_list)
            return std::nullopt;
        int with_motions = 0;
        for (long long i = first + 1; i < covered; ++i) {
            const std::string_view later = run->motions[static_cast<std::size_t>(i - first)];
            if (later != merged->motions[static_cast<std::size_t>(i)])
                return std::nullopt;
            with_motions += later != empty_list;
        }
        if (with_motions < 2)
            return std::nullopt;
        // In that example the run's frames from index 5 (covered minus first) are clip frames 100
        // to 144, so 145 frames are merged.
        merged->motions.insert(merged->motions.end(), run->motions.begin() + (covered - first),
                               run->motions.end());
    }
    // merged is set here: stretches is not empty, and the first pass either returned or set it.
    if (static_cast<long long>(merged->motions.size()) != total_frames)
        return std::nullopt;
    return format_transforms(*merged);
}

} // namespace calm
