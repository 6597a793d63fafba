/*
 * Reads and writes settings files as whole texts with POSIX calls, leaving the parsing and
 * rewriting of sections and keys to profile_value and profile_with_value. A write first reads the
 * current text, so every other key survives, then rewrites the file.
 */
#include "system/profile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace calm {

namespace {

std::string full_path(const std::string& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    // When no absolute form can be made, the message names the path as given.
    return ec ? path : absolute.string();
}

[[noreturn]] void unable_to_write(const std::string& path)
{
    throw std::runtime_error("Unable to write to " + full_path(path));
}

// The file's bytes; an empty text when it does not exist; nullopt when it
// exists but cannot be read (a folder, no permission).
std::optional<std::string> read_bytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file reads as an empty text, so a read gives the default and a write creates the
    // file.
    if (fd < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        // A read broken by a signal is tried again rather than taken as failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool write_bytes(const std::string& path, std::string_view bytes)
{
    // O_TRUNC empties the file before the new text is written, so the whole text is written in
    // place every time.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            ok = false;
        else
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Errors of a delayed write may only show at close, so they fail the write too.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

std::string read_profile_string(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value)
{
    if (const auto text = read_bytes(path))
        if (auto value = profile_value(*text, section, key))
            return *value;
    // The default is cut to profile_value_limit, the same bound a stored value keeps.
    return std::string(default_value.substr(0, profile_value_limit));
}

void write_profile_string(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value)
{
    // A file that exists but cannot be read is not overwritten with one key.
    const auto text = read_bytes(path);
    if (!text)
        unable_to_write(path);
    if (!write_bytes(path, profile_with_value(*text, section, key, value)))
        unable_to_write(path);
}

} // namespace calm
