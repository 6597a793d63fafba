/*
 * Exercises the Windows child process from make_child_process. Each test creates the pipe, may set
 * a command line, priority or folder, starts the program and reads its merged output with read_all
 * or wait_for_output. The fake converter runs a small script and logs its argv and working folder,
 * which the argument test compares. Several tests end by checking that child_processes() is empty.
 * Two helpers build paths into the system folder and list live children by parent id.
 */
#include "system/process.h"

#include "child_output.h"
#include "fake_converter.h"
#include "test_system.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace calm {
namespace {

using test::read_all;

using test::child_processes;
using test::FakeConverter;

// Keeps the low byte of each wide character of the system folder, so the path is right only where
// that folder's name is ASCII.
std::string system_program(const char* name)
{
    wchar_t folder[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    std::string path;
    for (UINT i = 0; i < n; ++i)
        path += static_cast<char>(folder[i]);
    return path + "\\" + name;
}

// The live processes whose parent is the given one and that run the
// program of that name (the system may start helpers of its own).
std::vector<PROCESSENTRY32W> children_of(DWORD parent, const wchar_t* program)
{
    // Takes a snapshot of all processes and keeps those whose parent id matches and whose
    // executable name equals program, ignoring case.
    std::vector<PROCESSENTRY32W> out;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // dwSize must be set before Process32FirstW.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, program) == 0)
            out.push_back(entry);
    ::CloseHandle(snapshot);
    return out;
}

TEST(WindowsChildProcess, ChildSeesFolderNulInputAndOnePipeForBothStreams)
{
    FakeConverter folder(false);
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    // "set /p" reads a line from standard input: from NUL it gets nothing.
    const std::string cmd = system_program("cmd.exe");
    // The given command line replaces the one joined from argv, so cmd gets the quoted script as
    // it stands. "1>&2" sends the second echo to standard error, and "cd" prints the working
    // folder.
    p->use_command_line(cmd + " /d /c \"echo to-out& echo to-err 1>&2& set /p line=& cd\"");
    ASSERT_TRUE(p->start({cmd}, folder.root().string()));
    const std::string out = read_all(*p);
    EXPECT_NE(out.find("to-out"), std::string::npos) << out;
    EXPECT_NE(out.find("to-err"), std::string::npos) << out;
    // Both lines in one read show that standard output and standard error share the pipe; the
    // folder's name shows start set the working folder.
    EXPECT_NE(out.find(folder.root().filename().string()), std::string::npos) << out;
    EXPECT_TRUE(p->exit_status().known);
    p->close();
}

TEST(WindowsChildProcess, KeepsTheExitCodeAndAnswersHasEndedWithoutWaiting)
{
    FakeConverter fake;
    struct Case
    {
        const char* script;
        int code;
    };
    // read_all reads until the child ends, after which the exit status must be known and must hold
    // the script's code unchanged, 258 included.
    for (const Case& c : {Case{"on *\nexit 0\n", 0}, Case{"on *\nout x\nexit 3\n", 3},
                          Case{"on *\nexit 258\n", 258}}) {
        SCOPED_TRACE(c.script);
        fake.script(c.script);
        auto p = make_child_process();
        ASSERT_TRUE(p->create_pipe());
        ASSERT_TRUE(p->start({fake.converter()}, ""));
        read_all(*p);
        EXPECT_TRUE(p->exit_status().known);
        EXPECT_FALSE(p->exit_status().signalled);
        EXPECT_EQ(p->exit_status().value, c.code);
        EXPECT_EQ(p->exit_status().clean(), c.code == 0);
    }

    fake.script("on *\nhang\n");
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    ASSERT_TRUE(p->start({fake.converter()}, ""));
    const auto before = GetTickCount64();
    EXPECT_FALSE(p->has_ended());
    EXPECT_LT(GetTickCount64() - before, 1000u) << "has_ended waited";
    // A child that prints nothing makes wait_for_output return false after its 50 ms. has_ended is
    // expected true right after terminate returns.
    EXPECT_FALSE(p->wait_for_output(50)) << "a silent child has no output";
    p->terminate();
    EXPECT_TRUE(p->has_ended());
    EXPECT_TRUE(child_processes().empty());
}

TEST(WindowsChildProcess, ArgumentsAndNamesOutsideTheCodePageArriveWhole)
{
    FakeConverter fake;
    const std::string name = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xD0\x96.mp4";
    const std::string folder = (fake.root() / "run").string();
    struct Case
    {
        const char* what;
        std::string command_line; // empty: joined from argv
        std::vector<std::string> argv;
        std::vector<std::string> logged;
    };
    // The first case checks quoting: spaces, embedded quotes and backslashes before a quote or the
    // end must survive the join, so the fake logs the same words. The second checks that doubled
    // blanks in a hand-written line make no empty words.
    const Case cases[] = {
        {"argv joined and quoted",
         "",
         {fake.converter(), "-i", name, "a \"b\" c\\", "x\\\\\"y"},
         {fake.converter(), "-i", name, "a \"b\" c\\", "x\\\\\"y"}},
        {"the command line as it stands",
         fake.converter() + " -i \"" + name + "\"  -f  null \"" + folder + "\\out.mp4\"",
         {fake.converter()},
         {fake.converter(), "-i", name, "-f", "null", folder + "\\out.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.clear_log();
        auto p = make_child_process();
        ASSERT_TRUE(p->create_pipe());
        if (!c.command_line.empty())
            p->use_command_line(c.command_line);
        ASSERT_TRUE(p->start(c.argv, folder));
        const std::string out = read_all(*p);
        const auto runs = fake.runs();
        ASSERT_EQ(runs.size(), 1u) << out;
        EXPECT_EQ(runs[0].argv, c.logged);
        // The fake records the folder it ran in, which must equal the one given to start.
        EXPECT_EQ(runs[0].cwd, folder);
    }
}

// The program's own words: argv holds them in the user's code page, which
// cannot hold every name; those the toolkit took out of argv stay out.
TEST(WindowsProgramArguments, ComeFromTheWideCommandLineLessWhatTheToolkitTookOut)
{
    const std::string name = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xD0\x96.mp4";
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    // The echo program drops each "-toolkit-option" before calling program_arguments, so the three
    // other words must come back, the name outside the code page intact.
    ASSERT_TRUE(p->start(
        {CALM_ARGUMENTS_ECHO_PATH, "-toolkit-option", "--fix", name, "-toolkit-option", "a b"},
        ""));
    std::string out = read_all(*p);
    // CRs are erased so the check does not depend on the child's line endings.
    std::erase(out, '\r');
    EXPECT_EQ(out, "--fix\n" + name + "\na b\n");
}

TEST(WindowsChildProcess, LowerPriorityRunsTheChildBelowNormal)
{
    FakeConverter fake;
    fake.script("on *\nhang\n");
    // 0 steps must leave normal priority; 1 and 10 must both give below normal.
    for (const int steps : {0, 1, 10}) {
        SCOPED_TRACE(steps);
        auto p = make_child_process();
        ASSERT_TRUE(p->create_pipe());
        p->lower_priority(steps);
        ASSERT_TRUE(p->start({fake.converter()}, ""));
        // The child is found by executable name under this process, which also checks that only
        // one is running.
        const auto children = children_of(::GetCurrentProcessId(), L"client.exe");
        ASSERT_EQ(children.size(), 1u);
        const HANDLE h =
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, children[0].th32ProcessID);
        ASSERT_TRUE(h);
        EXPECT_EQ(::GetPriorityClass(h), static_cast<DWORD>(steps > 0 ? BELOW_NORMAL_PRIORITY_CLASS
                                                                      : NORMAL_PRIORITY_CLASS));
        ::CloseHandle(h);
        // Closing ends the hanging child before the next round starts another, so exactly one
        // child is found each time.
        p->close();
    }
    EXPECT_TRUE(child_processes().empty());
}

TEST(WindowsChildProcess, MissingProgramOrFolderDoesNotStart)
{
    FakeConverter fake;
    auto p = make_child_process();
    ASSERT_TRUE(p->create_pipe());
    // start must fail both for a program that does not exist and for a working folder that does
    // not exist, leaving no child.
    EXPECT_FALSE(p->start({(fake.root() / "no-such.exe").string()}, ""));
    EXPECT_FALSE(p->start({fake.converter()}, (fake.root() / "no-such-folder").string()));
    EXPECT_TRUE(child_processes().empty());
}

TEST(WindowsChildProcess, CloseAloneLeavesNoChildBehind)
{
    FakeConverter fake;
    fake.script("on *\nout started\nhang\n");
    {
        auto p = make_child_process();
        ASSERT_TRUE(p->create_pipe());
        ASSERT_TRUE(p->start({fake.converter()}, ""));
        ASSERT_TRUE(p->wait_for_output(10000));
    } // the destructor closes
    // Destroying the ChildProcess alone, with no terminate, must end the hanging child.
    EXPECT_TRUE(child_processes().empty());
}

// The program killed where it stands (taskkill /f): its converter goes with it.
TEST(WindowsChildProcess, NoConverterOutlivesTheProgramKilled)
{
    FakeConverter fake;
    fake.script("on *\nhang\n");
    auto host = make_child_process();
    ASSERT_TRUE(host->create_pipe());
    // The host starts the converter itself and prints "started", which wait_for_output waits for.
    ASSERT_TRUE(host->start({CALM_CONVERTER_HOST_PATH, fake.converter()}, ""));
    ASSERT_TRUE(host->wait_for_output(20000)) << "the host never started its converter";
    const auto hosts = children_of(::GetCurrentProcessId(), L"calm_converter_host.exe");
    ASSERT_EQ(hosts.size(), 1u);
    const auto converters = children_of(hosts[0].th32ProcessID, L"client.exe");
    ASSERT_EQ(converters.size(), 1u);
    const DWORD converter = converters[0].th32ProcessID;
    ASSERT_TRUE(test::process_runs(converter));

    // TerminateProcess ends the host at once without any of its own cleanup, so the converter's
    // end must follow from the host's end alone.
    const HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, hosts[0].th32ProcessID);
    ASSERT_TRUE(h);
    ASSERT_TRUE(::TerminateProcess(h, 1));
    ::WaitForSingleObject(h, 10000);
    ::CloseHandle(h);
    // The converter gets up to 10000 ms to stop running after its host is gone.
    EXPECT_TRUE(test::wait_until([&] { return !test::process_runs(converter); }, 10000))
        << "the converter outlived its program";
    // close tidies up the host's ChildProcess, whose process has already ended.
    host->close();
}

} // namespace
} // namespace calm
