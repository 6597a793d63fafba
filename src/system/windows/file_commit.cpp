#include "system/file_commit.h"

#include "wide_text.h"

#include <windows.h>

namespace calm {

// Windows' rename refuses to replace unless told to, in one step: no link or
// claimed name is needed.
CommitResult move_into_place(const std::string& from, const std::string& to, bool replace,
                             std::string& reason)
{
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace)
        flags |= MOVEFILE_REPLACE_EXISTING;
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), flags))
        return CommitResult::done;
    const DWORD error = ::GetLastError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return CommitResult::target_exists;
    reason = to + ": " + error_text(error);
    return CommitResult::failed;
}

NewFile make_new_file(const std::string& path, std::string& reason)
{
    const HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return NewFile::made;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return NewFile::name_taken;
    reason = error_text(error);
    return NewFile::failed;
}

} // namespace calm
