#include "system/running_process.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/types.h>
#include <unistd.h>

namespace calm {

namespace {

// Empty when the process is gone or /proc cannot be read.
std::string stat_line_of(long long id)
{
    std::ifstream in("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(in, line);
    return line;
}

// A process that has ended but is not reaped yet is gone all the same.
bool is_zombie(const std::string& stat_line)
{
    const auto close = stat_line.rfind(')');
    return close != std::string::npos && stat_line.compare(close, 3, ") Z") == 0;
}

} // namespace

ProcessIdentity this_process()
{
    const long long id = ::getpid();
    return {id, start_time_from_stat(stat_line_of(id))};
}

bool still_runs(const ProcessIdentity& process)
{
    if (process.id <= 0)
        return false;
    if (::kill(static_cast<pid_t>(process.id), 0) != 0 && errno == ESRCH)
        return false;
    const std::string line = stat_line_of(process.id);
    if (is_zombie(line))
        return false;
    const unsigned long long started = start_time_from_stat(line);
    // Unreadable: it exists, and nothing says it is another one.
    if (started == 0 || process.started == 0)
        return true;
    return started == process.started;
}

} // namespace calm
