#include "system/file_time.h"

#include <windows.h>

#include <chrono>

namespace calm {

namespace {

using std::chrono::file_clock;
using std::chrono::system_clock;

// FILETIME counts 100 ns steps since 1601; the Unix epoch is 11644473600 s later.
constexpr unsigned long long unix_epoch_steps = 11644473600ULL * 10000000ULL;
using Steps = std::chrono::duration<long long, std::ratio<1, 10000000>>;

FILETIME to_filetime(std::filesystem::file_time_type time)
{
    const auto since_unix =
        std::chrono::duration_cast<Steps>(file_clock::to_sys(time).time_since_epoch());
    const auto steps = static_cast<unsigned long long>(since_unix.count()) + unix_epoch_steps;
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(steps);
    t.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    return t;
}

std::filesystem::file_time_type from_filetime(const FILETIME& t)
{
    const auto steps = (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const Steps since_unix(static_cast<long long>(steps - unix_epoch_steps));
    return file_clock::from_sys(
        system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(since_unix)));
}

} // namespace

bool set_modified_time(const std::filesystem::path& file, std::filesystem::file_time_type time)
{
    const FILETIME written = to_filetime(time);
    const HANDLE h = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool set = ::SetFileTime(h, nullptr, nullptr, &written) != 0;
    ::CloseHandle(h);
    return set;
}

std::filesystem::file_time_type modified_time(const std::filesystem::path& file,
                                              std::error_code& ec)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
        ec.assign(static_cast<int>(::GetLastError()), std::system_category());
        return std::filesystem::file_time_type::min();
    }
    ec.clear();
    return from_filetime(data.ftLastWriteTime);
}

} // namespace calm
