/*
 * Reads a file's identity with stat, which follows symbolic links, and accepts only regular files.
 * A program's identity first resolves every link with realpath, then takes the times from the file
 * that path ends at.
 */
#include "system/file_identity.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace calm {

namespace {

std::optional<struct stat> regular_file_status(const std::string& path)
{
    struct stat st
    {
    };
    // An empty path is turned down before stat is called; S_ISREG rules out folders, pipes and
    // devices.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

} // namespace

std::optional<FileIdentity> file_identity(const std::string& path)
{
    const auto st = regular_file_status(path);
    if (!st)
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st->st_dev);
    id.inode = static_cast<std::uint64_t>(st->st_ino);
    id.size = static_cast<std::int64_t>(st->st_size);
    id.mtime_seconds = static_cast<std::int64_t>(st->st_mtim.tv_sec);
    id.mtime_nanoseconds = static_cast<std::int64_t>(st->st_mtim.tv_nsec);
    return id;
}

std::optional<ProgramIdentity> program_identity(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    // With a null buffer realpath allocates the result with malloc, so the unique_ptr hands it to
    // free on every return.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved)
        return std::nullopt;
    ProgramIdentity id;
    id.resolved_path = resolved.get();
    // The resolved path is looked at, so the times belong to the final file, not to a link on the
    // way.
    const auto st = regular_file_status(id.resolved_path);
    if (!st)
        return std::nullopt;
    id.mtime_seconds = static_cast<std::int64_t>(st->st_mtim.tv_sec);
    id.mtime_nanoseconds = static_cast<std::int64_t>(st->st_mtim.tv_nsec);
    return id;
}

} // namespace calm
