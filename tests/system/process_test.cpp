/*
 * Tests the child process from make_child_process with real programs: its streams and working
 * folder, that no stray descriptor reaches it, lowered priority, failed starts and ending it. Each
 * test calls create_pipe before start.
 */
#include "system/process.h"

#include "child_output.h"
#include "fake_converter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace calm {
namespace {

using test::read_all;

TEST(ChildProcess, ChildSeesFolderNullInputAndOnePipeForBothStreams)
{
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    ASSERT_TRUE(p->start({"/bin/sh", "-c", "pwd; cat; echo err >&2; exit 7"}, "/tmp"));
    // cat reads /dev/null and ends at once, so the output is only the folder and the error line,
    // both through the one pipe.
    EXPECT_EQ(read_all(*p), "/tmp\nerr\n");
    EXPECT_EQ(p->exit_status().value, 7);
    EXPECT_FALSE(p->exit_status().clean());
    p->close();
}

TEST(ChildProcess, NoDescriptorOfTheProgramReachesTheChild)
{
    // Opened without close-on-exec, as a library might.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    // $$ is the shell's own id, so the check looks at the child's own descriptors; done alone
    // means the descriptor was not inherited.
    const std::string check =
        "test -e /proc/$$/fd/" + std::to_string(fd) + " && echo leaked; echo done";
    ASSERT_TRUE(p->start({"/bin/sh", "-c", check}, ""));
    EXPECT_EQ(read_all(*p), "done\n");
    ::close(fd);
    p->close();
}

// The niceness the child reports of itself, through coreutils' nice.
int child_niceness(int lowered_by)
{
    auto p = make_child_process();
    EXPECT_TRUE(p->create_pipe());
    // Set before start; nice with no arguments prints the niceness it runs at.
    p->lower_priority(lowered_by);
    EXPECT_TRUE(p->start({"/usr/bin/nice"}, ""));
    const std::string out = read_all(*p);
    p->close();
    return std::stoi(out);
}

TEST(ChildProcess, RunsAsManyStepsBelowTheProgramAsAskedAndNoHigher)
{
    // errno is cleared first because -1 is a valid priority, so only errno shows a failure.
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    struct Case
    {
        int asked;
        int expected;
    };
    // 5 adds to the program's own niceness up to 19, 40 stops at 19, and a negative request leaves
    // it unchanged.
    for (const auto& c :
         {Case{0, own}, Case{5, std::min(19, own + 5)}, Case{40, 19}, Case{-5, own}})
        EXPECT_EQ(child_niceness(c.asked), c.expected) << "asked " << c.asked;
}

TEST(ChildProcess, AWorkingFolderThatCannotBeEnteredFailsTheStart)
{
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    EXPECT_FALSE(p->start({"/bin/true"}, "/nonexistent/folder"));
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(ChildProcess, MissingProgramDoesNotStart)
{
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    EXPECT_FALSE(p->start({"/nonexistent/client.exe"}, ""));
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(ChildProcess, TerminateKillsAndReaps)
{
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    ASSERT_TRUE(p->start({"/bin/sleep", "30"}, ""));
    EXPECT_FALSE(p->has_ended());
    p->terminate();
    EXPECT_TRUE(p->exit_status().signalled);
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(ChildProcess, CloseAloneLeavesNoChildBehind)
{
    {
        // Dropped at the closing brace with neither terminate nor close called.
        auto p = make_child_process();
        ASSERT_TRUE(p->create_pipe());
        ASSERT_TRUE(p->start({"/bin/sleep", "30"}, ""));
    }
    EXPECT_TRUE(test::child_processes().empty());
}

} // namespace
} // namespace calm
