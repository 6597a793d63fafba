#pragma once
// A file's modification time to the file system's finest step, which the
// standard library does not give everywhere (on Windows, whole seconds).

#include <filesystem>
#include <system_error>

namespace calm {

// Answers false when the time could not be set.
bool set_modified_time(const std::filesystem::path& file, std::filesystem::file_time_type time);

// On failure ec is set and the answer is the clock's earliest time.
std::filesystem::file_time_type modified_time(const std::filesystem::path& file,
                                              std::error_code& ec);

} // namespace calm
