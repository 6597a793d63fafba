#include "system/termination_signals.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace calm {

// The console's events are Windows' termination signals: the handler sets an
// event the message loop waits on. As on Linux each is taken once; after it,
// the next one ends the program as the system would.
namespace {

HANDLE wake = nullptr;
std::atomic<bool> taken{false};

BOOL WINAPI take_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
        event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    if (taken.exchange(true))
        return FALSE;
    ::SetEvent(wake);
    return TRUE;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (wake)
        throw std::logic_error("Termination signals are taken already");
    wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!wake)
        throw std::runtime_error("Unable to make the termination event");
    taken = false;
    ::SetConsoleCtrlHandler(take_console_event, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    ::SetConsoleCtrlHandler(take_console_event, FALSE);
    ::CloseHandle(wake);
    wake = nullptr;
}

void* TerminationSignals::wake_event() const
{
    return wake;
}

void TerminationSignals::drain()
{
    ::ResetEvent(wake);
}

} // namespace calm
