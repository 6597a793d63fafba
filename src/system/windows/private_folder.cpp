#include "system/private_folder.h"

#include "wide_text.h"

#include <windows.h>

#include <filesystem>
#include <random>

namespace calm {

namespace fs = std::filesystem;

namespace {

std::string random_letters(std::size_t n)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 generator{
        std::random_device{}() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
        static_cast<std::uint64_t>(::GetTickCount64())};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += letters[pick(generator)];
    return out;
}

} // namespace

// The user's temporary folder is the user's own; a folder made in it inherits
// that protection. CreateDirectoryW fails on a name that exists, so a fresh
// name is never shared with anyone.
bool PrivateFolder::create(const std::string& base, const std::string& prefix, std::string& reason)
{
    remove();
    if (base.empty()) {
        reason = "No folder for private files";
        return false;
    }
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        const std::string name = base + prefix + random_letters(6);
        if (::CreateDirectoryW(wide(name).c_str(), nullptr)) {
            path_ = name + "\\";
            return true;
        }
        error = ::GetLastError();
    }
    reason = "Cannot make a private folder in " + base + ": " + error_text(error);
    return false;
}

std::vector<std::string> own_private_folders(const std::string& base, const std::string& prefix)
{
    std::vector<std::string> folders;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(wide(base + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return folders;
    do {
        const std::string name = narrow(found.cFileName);
        // A link or junction named like one of ours leads somewhere else and is left alone.
        const DWORD attributes = found.dwFileAttributes;
        if (name.compare(0, prefix.size(), prefix) != 0 ||
            !(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        folders.push_back(base + name + "\\");
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return folders;
}

void remove_private_folder(const std::string& path)
{
    // Without its trailing separator, so a link in its place is removed, not followed.
    std::string folder = path;
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    const fs::path name(wide(folder));
    // A child that just ended may still hold the folder as its current folder
    // for a moment, and an indexer or a virus scanner a file in it: try again
    // for a while before leaving it to the next start's sweep.
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::error_code ec;
        fs::remove_all(name, ec);
        if (!fs::exists(name, ec))
            return;
        ::Sleep(50);
    }
}

} // namespace calm
