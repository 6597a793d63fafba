#pragma once
// A name as the program holds it (bytes; UTF-8 on Windows) as a filesystem
// path, and back. Through char8_t: on Linux the bytes pass unchanged, on
// Windows they are read as UTF-8, where a plain std::string would be read in
// the C runtime's code page and a name outside ASCII would name another file.

#include <filesystem>
#include <string>
#include <string_view>

namespace calm {

inline std::filesystem::path as_path(std::string_view name)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

inline std::string path_text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

} // namespace calm
