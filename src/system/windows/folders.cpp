#include "system/folders.h"

#include "wide_text.h"

#include <windows.h>

namespace calm {

std::string program_folder()
{
    // A path longer than MAX_PATH is cut silently: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return ".\\";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string exe = narrow(path);
    const std::string folder = folder_of(exe);
    return folder.empty() ? ".\\" : folder;
}

// The converter lives in the Windows folder, wherever the program is.
std::string system_folder_for(const std::string& /*program_folder*/)
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return "C:\\Windows";
    std::string folder = narrow(std::wstring_view(buffer, n));
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

std::string folder_of(const std::string& path)
{
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool is_absolute_name(const std::string& name)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (!name.empty() && separator(name[0]))
        return true;
    return name.size() >= 3 && name[1] == ':' && separator(name[2]);
}

bool folder_takes_new_files(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::wstring name = wide(folder);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A folder's own read-only attribute means nothing; a read-only medium does.
    wchar_t volume[MAX_PATH + 1];
    DWORD flags = 0;
    if (::GetVolumePathNameW(name.c_str(), volume, MAX_PATH + 1) &&
        ::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return !(flags & FILE_READ_ONLY_VOLUME);
    return true;
}

std::string working_folder()
{
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0)
        return {};
    std::wstring folder(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, folder.data());
    if (got == 0 || got >= n)
        return {};
    folder.resize(got);
    return narrow(folder);
}

} // namespace calm
