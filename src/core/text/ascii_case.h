#pragma once
// Case changes of ASCII letters only, so bytes of other encodings (file
// names are bytes) stay as they are.

#include <string>
#include <string_view>

namespace calm {

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

} // namespace calm
