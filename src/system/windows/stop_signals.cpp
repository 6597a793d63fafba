#include "system/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace calm {

// Ctrl+C, Ctrl+Break and a closed console, as SIGINT and SIGTERM are on Linux.
// The system calls the handler on a thread of its own; for a closed console
// it ends the program as soon as the handler returns, so the handler waits
// until the batch has cleaned up (the StopSignals is gone) or the system's
// grace of about five seconds is nearly spent.
struct StopSignals::Mask
{
};

namespace {

HANDLE stop_event = nullptr;    // set by the handler
HANDLE cleaned_event = nullptr; // set when the StopSignals goes
std::atomic<int> stop_number{0};

BOOL WINAPI take_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        stop_number = SIGINT;
        ::SetEvent(stop_event);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        stop_number = SIGTERM;
        ::SetEvent(stop_event);
        ::WaitForSingleObject(cleaned_event, 4500);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

StopSignals::StopSignals()
{
    if (!stop_event) {
        stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        cleaned_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ::ResetEvent(stop_event);
    ::ResetEvent(cleaned_event);
    stop_number = 0;
    ::SetConsoleCtrlHandler(take_console_event, TRUE);
}

StopSignals::~StopSignals()
{
    ::SetEvent(cleaned_event);
    ::SetConsoleCtrlHandler(take_console_event, FALSE);
    // The events stay for the program's life: the handler may still be
    // waiting on one of them.
}

std::optional<int> StopSignals::wait(int timeout_ms)
{
    if (::WaitForSingleObject(stop_event, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0)
        return std::nullopt;
    ::ResetEvent(stop_event);
    return stop_number.load();
}

// Windows has no signal for it: such a write already fails with an error.
void ignore_broken_pipes() {}

bool stderr_is_terminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace calm
