/*
 * Both calls go straight to std::filesystem::last_write_time in its error-code form, which does
 * not throw; setting turns any error into false.
 */
#include "system/file_time.h"

namespace calm {

bool set_modified_time(const std::filesystem::path& file, std::filesystem::file_time_type time)
{
    std::error_code ec;
    std::filesystem::last_write_time(file, time, ec);
    return !ec;
}

std::filesystem::file_time_type modified_time(const std::filesystem::path& file,
                                              std::error_code& ec)
{
    return std::filesystem::last_write_time(file, ec);
}

} // namespace calm
