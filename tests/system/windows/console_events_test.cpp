#include "system/stop_signals.h"
#include "system/termination_signals.h"

#include <windows.h>

#include <csignal>
#include <gtest/gtest.h>

// Ctrl+C and Ctrl+Break, Windows' SIGINT, sent to this program's own console.
// Wine gives a program run from a pipe no console that takes these events, so
// there the sending part is skipped; on Windows it runs.
namespace calm {
namespace {

// Run from a pipe (as ctest runs it) the program has no console: it gets one.
bool send_to_own_console(DWORD event)
{
    if (::GenerateConsoleCtrlEvent(event, 0))
        return true;
    return ::AllocConsole() && ::GenerateConsoleCtrlEvent(event, 0);
}

TEST(WindowsStopSignals, CtrlCAndCtrlBreakComeAsSigintWhenWaitedFor)
{
    StopSignals signals;
    EXPECT_EQ(signals.wait(20), std::nullopt) << "nothing came yet";
    if (!send_to_own_console(CTRL_BREAK_EVENT))
        GTEST_SKIP() << "no console to send to";
    EXPECT_EQ(signals.wait(5000), SIGINT);
    EXPECT_EQ(signals.wait(20), std::nullopt) << "taken once";
    ASSERT_TRUE(send_to_own_console(CTRL_C_EVENT));
    EXPECT_EQ(signals.wait(5000), SIGINT);
}

TEST(WindowsTerminationSignals, AConsoleEventSetsTheEventOnce)
{
    TerminationSignals signals;
    const HANDLE event = signals.wake_event();
    ASSERT_TRUE(event);
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_THROW(TerminationSignals(), std::logic_error) << "one taker at a time";
    if (!send_to_own_console(CTRL_BREAK_EVENT))
        GTEST_SKIP() << "no console to send to";
    EXPECT_EQ(::WaitForSingleObject(event, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    signals.drain();
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

} // namespace
} // namespace calm
