/*
 * String helpers for the dialogs: adding a default extension to a typed name, and splitting
 * "|"-separated filter text into description and pattern pairs.
 */
#include "dialogs.h"

namespace calm {

std::string with_default_extension(const std::string& path, const std::string& default_ext)
{
    if (default_ext.empty() || path.empty())
        return path;
    // Only '/' separates folders here; base is where the last component starts.
    const auto slash = path.rfind('/');
    const auto base = slash == std::string::npos ? 0 : slash + 1;
    // A dot anywhere in the last component counts as an extension, and a path ending in '/' is
    // left alone. "v/clip" with "mp4" gives "v/clip.mp4", and "v.d/clip" gets one too.
    if (path.find('.', base) != std::string::npos || base == path.size())
        return path;
    return path + "." + default_ext;
}

std::vector<std::pair<std::string, std::string>> filter_pairs(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // A trailing "|" leaves an empty last part, which is not pushed; empty fields between bars are
    // kept.
    if (!part.empty())
        parts.push_back(part);
    std::vector<std::pair<std::string, std::string>> pairs;
    // A leftover odd part is dropped: "a|b|c" gives only {a,b}.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

} // namespace calm
