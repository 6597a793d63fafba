#include "system/file_identity.h"

#include "wide_text.h"

#include <windows.h>

namespace calm {

namespace {

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t unix_epoch_ticks = 116444736000000000LL;

struct Handle
{
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};

// Opened only to look at it: every sharing mode, no right to its content.
// Links are followed by the system.
bool open_to_look(const std::string& path, Handle& file)
{
    if (path.empty())
        return false;
    file.h = ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file.h != INVALID_HANDLE_VALUE;
}

// Nothing for a folder, a device or a pipe.
bool regular_file_information(const Handle& file, BY_HANDLE_FILE_INFORMATION& info)
{
    return ::GetFileType(file.h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file.h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void split_time(const FILETIME& time, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) -
        unix_epoch_ticks;
    seconds = ticks / 10000000;
    nanoseconds = ticks % 10000000 * 100;
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += 1000000000;
    }
}

} // namespace

std::optional<FileIdentity> file_identity(const std::string& path)
{
    Handle file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!open_to_look(path, file) || !regular_file_information(file, info))
        return std::nullopt;
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                        info.nFileSizeLow);
    split_time(info.ftLastWriteTime, id.mtime_seconds, id.mtime_nanoseconds);
    return id;
}

std::optional<ProgramIdentity> program_identity(const std::string& path)
{
    Handle file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!open_to_look(path, file) || !regular_file_information(file, info))
        return std::nullopt;
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(
        file.h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (n == 0 || n >= buffer.size())
        return std::nullopt;
    buffer.resize(n);
    ProgramIdentity id;
    id.resolved_path = narrow(buffer);
    // "\\?\C:\..." is the same file as "C:\...".
    if (id.resolved_path.rfind("\\\\?\\", 0) == 0)
        id.resolved_path.erase(0, 4);
    split_time(info.ftLastWriteTime, id.mtime_seconds, id.mtime_nanoseconds);
    return id;
}

} // namespace calm
