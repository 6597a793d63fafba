#include "system/profile.h"

#include "wide_text.h"

#include <windows.h>

#include <stdexcept>

namespace calm {

namespace {

// The profile functions look for a bare or relative name in the Windows
// folder, so every path is made absolute first.
std::wstring full_path(const std::string& path)
{
    const std::wstring name = wide(path);
    const DWORD n = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n)
        return name;
    full.resize(got);
    return full;
}

// A new file starts with a UTF-16 byte order mark: the profile functions then
// write it in UTF-16, and a value outside the user's code page survives.
void create_as_unicode(const std::wstring& file)
{
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return; // there already, or the write below reports the failure
    const unsigned char mark[] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(h, mark, sizeof mark, &written, nullptr);
    ::CloseHandle(h);
}

} // namespace

std::string read_profile_string(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value)
{
    const std::wstring file = full_path(path);
    const std::wstring fallback = wide(default_value);
    // Room for the limit and the terminator, as the profile rules read it.
    wchar_t buffer[profile_value_limit + 1];
    const DWORD n =
        ::GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), fallback.c_str(),
                                   buffer, std::size(buffer), file.c_str());
    return narrow(std::wstring_view(buffer, n));
}

void write_profile_string(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value)
{
    const std::wstring file = full_path(path);
    // Line breaks in the value would start another entry.
    std::wstring line = wide(value);
    for (wchar_t& c : line)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    create_as_unicode(file);
    if (!::WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), line.c_str(),
                                      file.c_str()))
        throw std::runtime_error("Unable to write to " + narrow(file));
    // Flushes whatever the system still holds of this file.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

} // namespace calm
