/*
 * Makes each process's private folders with an owner record in them, rewrites that record whenever
 * a job names its temporary outputs, and at start-up removes the folders whose owner has stopped
 * running, together with the outputs their records name. format_owner_record turns a record into
 * text and write_record swaps it in whole; read_record and parse_owner_record read it back, and a
 * record that does not parse leaves its folder untouched. create_owned_folder must succeed before
 * record_output writes into the same folder.
 */
#include "job_folder.h"

#include "core/text/path_name.h"
#include "target.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calm {

namespace fs = std::filesystem;

namespace {

// The shared head of job_folder_prefix and preview_folder_prefix, so the clean-up finds both kinds
// of folder.
constexpr std::string_view own_prefix = "calmora-";

// "<key> <number>\n" at the front of text; consumes it.
template <typename Number>
bool take_number(std::string_view& text, std::string_view key, Number& value)
{
    // The key must be followed by exactly one space, so "pid 42" matches key "pid" but "pids 42"
    // does not. A failure can leave text partly consumed, and the caller then drops the whole
    // parse.
    if (text.substr(0, key.size()) != key || text.substr(key.size(), 1) != " ")
        return false;
    text.remove_prefix(key.size() + 1);
    const auto end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    const auto digits = text.substr(0, end);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty())
        return false;
    text.remove_prefix(end + 1);
    return true;
}

// Written beside it and renamed over it, so a reader never sees half a record.
bool write_record(const std::string& folder, const OwnerRecord& record, std::string& reason)
{
    // The name is appended directly, so folder must already end with a path separator.
    const std::string path = folder + std::string(owner_record_name);
    const std::string fresh = path + ".new";
    {
        std::ofstream out(as_path(fresh), std::ios::binary | std::ios::trunc);
        out << format_owner_record(record);
        // Flushing before the check surfaces write errors that would otherwise only occur at
        // close, where nothing looks at them.
        out.flush();
        if (!out) {
            reason = "Cannot write " + fresh + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces the old record, so a reader sees either the old text or the new one. If
    // writing the .new file fails, the old record is left as it was.
    fs::rename(as_path(fresh), as_path(path), ec);
    if (ec) {
        reason = "Cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<OwnerRecord> read_record(const std::string& folder)
{
    // A missing or unreadable record gives nothing, and the clean-up then leaves the folder alone.
    std::ifstream in(as_path(folder + std::string(owner_record_name)), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return parse_owner_record(text.str());
}

void remove_temporary_output(const std::string& output)
{
    const fs::path path = as_path(output);
    // Only an absolute path whose file name is a temporary output's is considered, so a record
    // naming any other file removes nothing.
    if (!path.is_absolute() || !is_temporary_output_name(path_text(path.filename())))
        return;
    std::error_code ec;
    // A link or a folder in its place is not what the job made.
    if (fs::symlink_status(path, ec).type() == fs::file_type::regular)
        fs::remove(path, ec);
}

} // namespace

std::string format_owner_record(const OwnerRecord& record)
{
    // Example: pid 4242, started 81234567 and no outputs give "pid 4242\nstarted 81234567\n". The
    // earlier line carries its length in bytes so that a path with a line break reads back
    // exactly.
    std::string text = "pid " + std::to_string(record.owner.id) + "\nstarted " +
                       std::to_string(record.owner.started) + "\n";
    if (!record.earlier_output.empty())
        text += "earlier " + std::to_string(record.earlier_output.size()) + " " +
                record.earlier_output + "\n";
    if (!record.output.empty())
        text += "output " + record.output + "\n";
    return text;
}

std::optional<OwnerRecord> parse_owner_record(std::string_view text)
{
    OwnerRecord record;
    // Both number lines are required, in this order, and a pid of zero or below rejects the
    // record.
    if (!take_number(text, "pid", record.owner.id) || record.owner.id <= 0 ||
        !take_number(text, "started", record.owner.started))
        return std::nullopt;
    // Only the two number lines: a folder whose job has not yet named an output.
    if (text.empty())
        return record;
    if (constexpr std::string_view earlier = "earlier ";
        text.substr(0, earlier.size()) == earlier) {
        text.remove_prefix(earlier.size());
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
        const auto at = static_cast<std::size_t>(end - text.data());
        // Example: "earlier 5 a\nb/c\n" gives length 5 and the path "a\nb/c", taken by count, and
        // the byte after it must be a line break. A zero length, a missing space or text that is
        // too short rejects the record.
        if (ec != std::errc() || at == 0 || length == 0 || text.substr(at, 1) != " " ||
            text.size() < at + 1 + length + 1 || text[at + 1 + length] != '\n')
            return std::nullopt;
        record.earlier_output = std::string(text.substr(at + 1, length));
        text.remove_prefix(at + 1 + length + 1);
        // It is only ever written beside the output that it is read into.
        if (text.empty())
            return std::nullopt;
    }
    constexpr std::string_view key = "output ";
    // The output path runs from "output " to the final line break, inner breaks included. A
    // missing final break marks a half-written file, and an empty path is rejected.
    if (text.substr(0, key.size()) != key || text.back() != '\n' || text.size() == key.size() + 1)
        return std::nullopt;
    record.output = std::string(text.substr(key.size(), text.size() - key.size() - 1));
    return record;
}

bool create_owned_folder(PrivateFolder& folder, const std::string& runtime_folder,
                         std::string_view prefix, std::string& reason)
{
    if (!folder.create(runtime_folder, std::string(prefix), reason))
        return false;
    if (write_record(folder.path(), OwnerRecord{this_process(), {}}, reason))
        return true;
    // A folder without a readable record would be skipped by every later clean-up, so a failed
    // write removes the folder.
    folder.remove();
    return false;
}

bool JobFolder::create(const std::string& runtime_folder, std::string& reason)
{
    return create_owned_folder(folder_, runtime_folder, job_folder_prefix, reason);
}

bool JobFolder::record_output(const std::string& temporary_output, std::string& reason,
                              const std::string& earlier_output)
{
    // The paths as the clean-up will meet them, whatever the current folder is then.
    auto absolute = [](const std::string& path) {
        std::error_code ec;
        const std::string full = path_text(fs::absolute(as_path(path), ec).lexically_normal());
        // An empty path, or one that fs::absolute cannot resolve, is kept as given, so an empty
        // earlier_output stays empty and writes no line.
        return ec || path.empty() ? path : full;
    };
    return write_record(
        path(), OwnerRecord{this_process(), absolute(temporary_output), absolute(earlier_output)},
        reason);
}

void remove_abandoned_folders(const std::string& runtime_folder)
{
    if (runtime_folder.empty())
        return;
    // own_prefix matches both job folders and preview folders.
    for (const auto& folder : own_private_folders(runtime_folder, std::string(own_prefix))) {
        const auto record = read_record(folder);
        if (!record || still_runs(record->owner))
            continue;
        // Outputs go before the folder, so if this process dies partway, the record naming them is
        // still there for the next start.
        for (const auto* output : {&record->output, &record->earlier_output})
            if (!output->empty())
                remove_temporary_output(*output);
        remove_private_folder(folder);
    }
}

} // namespace calm
