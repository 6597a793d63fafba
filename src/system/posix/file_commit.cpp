/*
 * Commits a finished file under its final name with POSIX calls, trying in turn the ways a file
 * system may offer for a commit that must not replace: a non-replacing rename, then a hard link,
 * then an exclusive create followed by a rename. Replacing commits use a plain rename after
 * copying the old file's permission bits. New empty files are made with an exclusive create, so an
 * existing name is reported as taken, never opened.
 */
#include "system/file_commit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calm {

namespace {

// Reason reads as "<target>: <system message>", so the caller sees which name failed.
CommitResult failed(const std::string& to, int error, std::string& reason)
{
    reason = to + ": " + std::strerror(error);
    return CommitResult::failed;
}

// What a file system answers for a way of committing it does not have
// (vfat and exFAT refuse hard links with EPERM).
bool not_offered(int error)
{
    // Only these answers move on to the next way of committing; any other error is a real failure
    // and is reported.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EPERM;
}

} // namespace

NewFile make_new_file(const std::string& path, std::string& reason)
{
    // O_EXCL makes the create fail with EEXIST when any file holds the name; the 0666 mode is
    // still narrowed by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return NewFile::made;
    }
    if (errno == EEXIST)
        return NewFile::name_taken;
    reason = std::strerror(errno);
    return NewFile::failed;
}

CommitResult move_into_place(const std::string& from, const std::string& to, bool replace,
                             std::string& reason)
{
    // Mode bits are set on the new file before the rename, so it never appears under `to` with its
    // own bits; a missing or non-regular target leaves them as they are.
    if (replace) {
        struct stat old;
        if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            ::chmod(from.c_str(), old.st_mode & 0777);
        if (::rename(from.c_str(), to.c_str()) == 0)
            return CommitResult::done;
        return failed(to, errno, reason);
    }
    // RENAME_NOREPLACE checks and moves in one step, so a file made at `to` meanwhile yields
    // EEXIST instead of being overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return CommitResult::done;
    if (errno == EEXIST)
        return CommitResult::target_exists;
    if (!not_offered(errno))
        return failed(to, errno, reason);

    // link fails with EEXIST when `to` exists; once it succeeds, unlinking the source leaves the
    // file under `to` alone.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return CommitResult::done;
    }
    if (errno == EEXIST)
        return CommitResult::target_exists;
    if (!not_offered(errno))
        return failed(to, errno, reason);

    // Claimed, the name is ours to replace: any other program that commits
    // this way finds it taken.
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno == EEXIST ? CommitResult::target_exists : failed(to, errno, reason);
    ::close(claim);
    // The rename replaces the empty claimed file; if it fails, the claim is removed so no empty
    // file stays under the final name.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return CommitResult::done;
    const int error = errno;
    ::unlink(to.c_str());
    return failed(to, error, reason);
}

} // namespace calm
