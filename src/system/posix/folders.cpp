/*
 * Finds folders and judges path names with the Linux /proc file system, std::filesystem and
 * access().
 */
#include "system/folders.h"

#include <filesystem>
#include <unistd.h>

namespace calm {

std::string program_folder()
{
    std::error_code ec;
    // /proc/self/exe is a link to the running executable; when it cannot be read, the current
    // folder "./" stands in.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return exe.parent_path().string() + "/";
}

std::string system_folder_for(const std::string& program_folder)
{
    // For "/usr/bin/" this gives "/usr/bin/../lib/calmora", normalised to "/usr/lib/calmora".
    auto p = (std::filesystem::path(program_folder) / ".." / "lib" / "calmora").lexically_normal();
    auto s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string folder_of(const std::string& path)
{
    // "a/b/c.txt" gives "a/b/"; "c.txt" has no slash and gives an empty text.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_absolute_name(const std::string& name)
{
    return !name.empty() && name.front() == '/';
}

bool folder_takes_new_files(const std::string& folder)
{
    // access() answers for a read-only mount even to root.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string working_folder()
{
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    return ec ? std::string() : folder.string();
}

} // namespace calm
