#include "system/running_process.h"

#include <windows.h>

namespace calm {

namespace {

// The creation time in 100-nanosecond ticks; zero when it cannot be read.
unsigned long long started_at(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

} // namespace

ProcessIdentity this_process()
{
    return {static_cast<long long>(::GetCurrentProcessId()), started_at(::GetCurrentProcess())};
}

bool still_runs(const ProcessIdentity& process)
{
    if (process.id <= 0)
        return false;
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                   static_cast<DWORD>(process.id));
    // No such id at all; any other refusal (another user's process) means it exists.
    if (!h)
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    const unsigned long long started = started_at(h);
    ::CloseHandle(h);
    if (!running)
        return false;
    if (started == 0 || process.started == 0)
        return true;
    return started == process.started;
}

} // namespace calm
