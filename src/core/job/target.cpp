/*
 * Builds the save dialog's type filter and the default output name from a source path, and answers
 * questions of file identity and existence through std::filesystem, treating any filesystem error
 * as "no". TemporaryOutput holds one temporary file beside the target. create tries random names
 * until make_new_file makes one, and passes each name to the optional note first. commit hands the
 * file to move_into_place and forgets it only when that succeeds. discard, which create and the
 * destructor also call, removes whatever file is still held.
 */
#include "target.h"

#include "core/media/video_extensions.h"
#include "core/text/ascii_case.h"
#include "core/text/path_name.h"
#include "system/file_commit.h"
#include "system/folders.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace calm {

namespace fs = std::filesystem;

SaveTypes save_types(std::string_view source)
{
    const std::string own = extension_of(source);
    SaveTypes types;
    // own keeps its dot, so a source "a.Mp4" gives the filter "*.MP4|*.mp4|" and the default
    // extension "Mp4".
    types.filter = "*" + ascii_upper(own) + "|*" + ascii_lower(own) + "|";
    types.default_ext = own.empty() ? std::string() : own.substr(1);
    const std::string own_upper = ascii_upper(types.default_ext);
    // The listed extensions are compared upper-case and without the dot, so the source's own type
    // is never listed twice.
    for (const auto& ext : listed_extensions())
        if (ascii_upper(ext) != own_upper)
            types.filter += "*." + ascii_upper(ext) + "|*." + ascii_lower(ext) + "|";
    return types;
}

std::string default_target(const std::string& source, const std::string& folder)
{
    const fs::path path = as_path(source);
    const std::string name = path_text(path.stem()) + "-steady" + path_text(path.extension());
    const fs::path where = folder.empty() ? path.parent_path() : as_path(folder);
    return path_text(where / as_path(name));
}

bool same_file(const std::string& a, const std::string& b)
{
    // Identical texts match even when no such file exists, since equivalent reports an error then.
    if (a == b)
        return true;
    std::error_code ec;
    const bool same = fs::equivalent(as_path(a), as_path(b), ec);
    // On an error, such as a missing file, the value of equivalent is ignored and the answer is
    // false.
    return !ec && same;
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    const auto status = fs::status(as_path(path), ec);
    // On an error, status reports the file as not found, so exists gives false.
    return fs::exists(status) && !fs::is_directory(status);
}

bool path_exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow a link, so a link whose target is gone still counts.
    return fs::exists(fs::symlink_status(as_path(path), ec));
}

namespace {
constexpr std::string_view temporary_tag = ".calm-";
constexpr std::size_t temporary_digits = 8;
} // namespace

bool is_temporary_output_name(std::string_view file_name)
{
    if (file_name.substr(0, temporary_tag.size()) != temporary_tag)
        return false;
    // A name shorter than the tag plus eight characters yields fewer digits and fails the size
    // test. Only lower-case digits are accepted, which is what the %08llx in create prints.
    const auto digits = file_name.substr(temporary_tag.size(), temporary_digits);
    if (digits.size() != temporary_digits ||
        digits.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    // The target's extension: nothing, or one dot and what follows it.
    const auto ext = file_name.substr(temporary_tag.size() + temporary_digits);
    // ".calm-0a1b2c3d.mp4" passes, while ".calm-0a1b2c3d.tmp.mp4" and ".calm-0a1b2c3d/x" do not.
    return ext.empty() || (ext[0] == '.' && ext.find_first_of("./", 1) == std::string_view::npos);
}

TemporaryOutput::TemporaryOutput(std::string target) : target_(std::move(target)) {}

TemporaryOutput::~TemporaryOutput()
{
    discard();
}

bool TemporaryOutput::create(std::string& reason, const Note& note)
{
    // Removes a file from an earlier create first, so that one object never holds two.
    discard();
    const std::string folder = folder_of(target_);
    const std::string ext = extension_of(target_);
    // Static, so it is seeded once and shared by every TemporaryOutput.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[32];
        // The low 32 bits are printed as exactly eight zero-padded hex digits, which fits the
        // 32-byte buffer with room to spare.
        std::snprintf(tag, sizeof tag, "%s%08llx", temporary_tag.data(),
                      static_cast<unsigned long long>(random() & 0xffffffffu));
        const std::string candidate = folder + tag + ext;
        // A name another file already has stays noted until the next one
        // is: a window of one collision in 2^32 names.
        if (note && !note(candidate, reason))
            return false;
        std::string why;
        switch (make_new_file(candidate, why)) {
        case NewFile::made:
            path_ = candidate;
            return true;
        case NewFile::failed:
            // An empty folder is shown as "." in the reason.
            reason = (folder.empty() ? std::string(".") : folder) + ": " + why;
            return false;
        // A name that is taken moves on to the next of the 100 attempts.
        case NewFile::name_taken:
            break;
        }
    }
    reason = folder + ": no free name for a temporary file";
    return false;
}

bool TemporaryOutput::commit(std::string& reason, bool replace)
{
    switch (move_into_place(path_, target_, replace, reason)) {
    case CommitResult::done:
        path_.clear();
        return true;
    case CommitResult::target_exists:
        // path_ stays set, so the temporary file is removed later by discard or the destructor.
        target_appeared_ = true;
        reason = target_ + " appeared while the job ran and was not replaced";
        return false;
    // On failure path_ is kept too, so the temporary file is still removed later.
    case CommitResult::failed:
        break;
    }
    return false;
}

void TemporaryOutput::discard()
{
    if (path_.empty())
        return;
    std::error_code ec;
    fs::remove(as_path(path_), ec);
    // Cleared even when removal failed, so a later discard does not retry.
    path_.clear();
}

} // namespace calm
