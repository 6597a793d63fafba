#pragma once
// A name as the program holds it (bytes; UTF-8 on Windows) as a filesystem
// path. Through char8_t: on Linux the bytes pass unchanged, on Windows they
// are read as UTF-8, where a plain std::string would be read in the C
// runtime's code page and a name outside ASCII would name another file.

#include <filesystem>
#include <string_view>

namespace calm {

inline std::filesystem::path as_path(std::string_view name)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

} // namespace calm
