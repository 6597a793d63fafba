/*
 * Takes a path's extension, checks it against the pattern list in video_extensions, and splits
 * that list into bare extensions.
 */
#include "video_extensions.h"

#include "core/text/ascii_case.h"

namespace calm {

std::string extension_of(std::string_view path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(path.substr(dot));
}

bool passes_extension_test(std::string_view path)
{
    const auto ext = extension_of(path);
    return !ext.empty() && video_extensions.find(ascii_upper(ext)) != std::string_view::npos;
}

std::vector<std::string> listed_extensions()
{
    std::vector<std::string> out;
    std::string_view rest = video_extensions;
    // Each entry is "*.EXT;": skip "*." and cut at ";", so "*.AVI;" gives "AVI".
    while (rest.size() > 2) {
        const auto end = rest.find(';');
        out.emplace_back(rest.substr(2, end - 2));
        rest.remove_prefix(end + 1);
    }
    return out;
}

} // namespace calm
