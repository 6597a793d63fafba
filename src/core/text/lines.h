#pragma once
// The lines of the converter's console text, without their line breaks
// ("\n", "\r\n", or the "\r" that ends a rewritten progress line).

#include <string_view>
#include <vector>

namespace calm {

inline std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace calm
