/*
 * Checks that a live TerminationNotifier installs handlers for SIGTERM and SIGINT and calls its
 * callback once, after raise returns and while events are pumped. Once one signal has been taken,
 * that signal goes back to the default action and the other stays handled. Both are restored when
 * the notifier is destroyed, and a second notifier made while one exists throws std::logic_error.
 */
#include "gui/termination_notifier.h"

#include "fake_converter.h"

#include <csignal>
#include <gtest/gtest.h>

namespace calm {
namespace {

// Reads the current handler without changing it, because sigaction only reports when the new
// action is null.
void (*disposition(int signal_number))(int)
{
    struct sigaction now = {};
    ::sigaction(signal_number, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminationNotifier, EachSignalIsTakenOnceOnTheUiThread)
{
    for (int s : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(s == SIGTERM ? "SIGTERM" : "SIGINT");
        int calls = 0;
        {
            TerminationNotifier taker([&] { ++calls; });
            EXPECT_NE(disposition(s), SIG_DFL);
            ::raise(s);
            EXPECT_EQ(calls, 0) << "the call waits for the message loop";
            EXPECT_TRUE(test::wait_until([&] { return calls > 0; }, 2000));
            EXPECT_EQ(calls, 1);
            // A second one would end the program that did not answer the first.
            EXPECT_EQ(disposition(s), SIG_DFL);
            EXPECT_NE(disposition(s == SIGTERM ? SIGINT : SIGTERM), SIG_DFL);
        }
        EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
        EXPECT_EQ(disposition(SIGINT), SIG_DFL);
    }
}

TEST(TerminationNotifier, OneTakerAtATime)
{
    TerminationNotifier first([] {});
    EXPECT_THROW(TerminationNotifier second([] {}), std::logic_error);
}

} // namespace
} // namespace calm
