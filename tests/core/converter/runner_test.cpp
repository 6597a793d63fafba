/*
 * Tests the startup check and the runners that start converter processes, hand their output to a
 * ConverterUse and report failures as three-digit codes. FakeConverter plays a small script for
 * each run, and after the runs the tests check that child_processes() is empty, so no converter
 * outlives the call. Probe records chunks and the exit status and can stop, cancel or throw on
 * demand. Failing turns an unclean exit into a code. FailingProcess, installed through
 * env.make_process, makes a chosen process step fail.
 */
#include "core/converter/check_converter.h"
#include "core/converter/runner.h"
#include "fake_converter.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace calm {
namespace {

using test::child_processes;
using test::FakeConverter;

// Collects everything; ends early on a chosen word; can throw on a chunk.
class Probe final : public ConverterUse
{
  public:
    // The digit becomes the middle of an error code: EachFailedStepGivesItsCode expects "0", then
    // this digit, then the number of the failed step.
    int digit() const override { return digit_; }
    // Null unless a test sets cancel_; CancelIsSeenWhileTheConverterIsSilent shows the runner
    // checks the returned flag while it waits.
    const std::atomic<bool>* cancel_flag() const override { return cancel_; }
    // The chunk is appended and counted before anything else, so text holds everything even when
    // the use throws or stops. A throw leaves run_converter as the exception. A stop_word ends the
    // run as a success. cancel_after_chunk raises the flag so the runner cancels on its next
    // check.
    Verdict chunk(std::string_view c, std::string&) override
    {
        text += c;
        ++chunks;
        if (throw_on_chunk)
            throw std::runtime_error("use failed");
        // The search runs over all text so far, not this chunk alone, so a word split across reads
        // is still found.
        if (!stop_word.empty() && text.find(stop_word) != std::string::npos)
            return Verdict::end_success;
        if (cancel_after_chunk && cancel_)
            *cancel_ = true;
        return Verdict::go_on;
    }
    // Records the exit status for the test. The tests expect no call here when the run was
    // cancelled or ended by another converter's failure. Returning true keeps the caller's code
    // unchanged.
    bool ended(const ExitStatus& s, std::string&) override
    {
        status = s;
        ended_by_itself = true;
        return true;
    }

    int digit_ = 3;
    std::atomic<bool>* cancel_ = nullptr;
    std::string stop_word;
    bool throw_on_chunk = false;
    bool cancel_after_chunk = false;
    std::string text;
    int chunks = 0;
    ExitStatus status;
    bool ended_by_itself = false;
};

// The expectations: a banner split over two reads is found, while one spread over three reads is
// not. Whatever the answer, code stays empty and no converter is left running.
TEST(StartupCheck, FindsTheBannerWhereverTheReadsSplitIt)
{
    struct Case
    {
        const char* shows;
        std::string script;
        bool found;
    };
    const Case cases[] = {
        {"banner in one chunk", "on *\nout ffmpeg version 5.1\\n\nexit 0\n", true},
        {"banner split across two reads",
         "on *\nout \\n  ffmpeg ver\nsleep 60\nout sion 5.1\\n\nexit 0\n", true},
        {"banner spread over three reads",
         "on *\nout ffmpeg\nsleep 60\nout  vers\nsleep 60\nout ion\nexit 0\n", false},
        {"something else printed", "on *\nout hello world\\n\nexit 0\n", false},
        {"nothing printed at all", "on *\nexit 0\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        FakeConverter fake;
        fake.script(c.script);
        std::string code;
        EXPECT_EQ(check_converter(code, fake.env), c.found);
        EXPECT_EQ(code, "");
        EXPECT_TRUE(child_processes().empty());
    }
}

// A converter that prints no banner fails with an empty code, but a missing converter yields 002.
TEST(StartupCheck, MissingConverterGives002)
{
    FakeConverter fake(false);
    std::string code;
    EXPECT_FALSE(check_converter(code, fake.env));
    EXPECT_EQ(code, "002");
}

// The check returns once the banner is seen, without waiting for the hanging script. It kills the
// converter and leaves the caller's code as it was.
TEST(StartupCheck, BannerEndsTheCheckAndTheStillRunningConverterIsKilled)
{
    FakeConverter fake;
    fake.script("on *\nout ffmpeg version 5.1\\n\nhang\n");
    std::string code = "kept";
    EXPECT_TRUE(check_converter(code, fake.env));
    EXPECT_EQ(code, "kept");
    EXPECT_TRUE(child_processes().empty());
}

TEST(Runner, HandsOverAllOutputAndTheExitStatus)
{
    FakeConverter fake;
    // Output written right before the end must not be lost.
    fake.script("on *\nout first\\n\nsleep 30\nout last words\nexit 3\n");
    Probe use;
    std::string code = "caller";
    EXPECT_TRUE(run_converter(use, CommandLine(fake.converter()), code, fake.env));
    EXPECT_EQ(use.text, "first\nlast words");
    EXPECT_TRUE(use.ended_by_itself);
    EXPECT_EQ(use.status.describe(), "exit status 3");
    EXPECT_EQ(code, "caller");
}

// Converters at once: each use gets its own converter's output, whichever
// ends first; a failing one ends the others with its code.
class Failing final : public ConverterUse
{
  public:
    int digit() const override { return 3; }
    // The description of the exit goes into code, and the result says whether the exit was clean,
    // so exit 4 fails the run with "ended with exit status 4".
    bool ended(const ExitStatus& s, std::string& code) override
    {
        code = "ended with " + s.describe();
        return s.clean();
    }
};

// The slow script waits for a flag that only the quick one writes, so the first call passing
// proves both ran at once. In the second call, the failing use's ended result makes run_converters
// return false. The never-ending lasts converter is then killed, and its ended is never called.
TEST(Runner, SeveralConvertersAtOnceEachHandToTheirOwnUse)
{
    FakeConverter fake;
    // The slow one sees what the quick one wrote meanwhile, so they ran at once.
    fake.script("on slow\nout slow one\\n\nsleep 2000\nexpect flag yes\nout slow two\nexit 0\n"
                "on quick\nout quick one\\n\nwrite flag yes\nout quick two\nexit 0\n"
                "on fails\nsleep 50\nexit 4\n"
                "on lasts\nout waiting\\n\nhang\n");
    Probe slow;
    Probe quick;
    std::string code = "caller";
    const std::string folder = fake.root().string();
    ASSERT_TRUE(run_converters({{&slow, CommandLine(fake.converter()).text(" slow")},
                                {&quick, CommandLine(fake.converter()).text(" quick")}},
                               code, fake.env, folder));
    EXPECT_EQ(slow.text, "slow one\nslow two");
    EXPECT_EQ(quick.text, "quick one\nquick two");
    EXPECT_TRUE(slow.status.clean()) << slow.status.describe();
    EXPECT_TRUE(quick.ended_by_itself);
    EXPECT_EQ(code, "caller");

    Failing fails;
    Probe lasts;
    ASSERT_FALSE(run_converters({{&lasts, CommandLine(fake.converter()).text(" lasts")},
                                 {&fails, CommandLine(fake.converter()).text(" fails")}},
                                code, fake.env));
    EXPECT_EQ(code, "ended with exit status 4");
    EXPECT_FALSE(lasts.ended_by_itself);
    EXPECT_TRUE(child_processes().empty()) << "the converter that would never end is gone";
}

// 2000 bytes written in one go must arrive in at least four chunks, since 2000 / 512 rounds up to
// 4.
TEST(Runner, ReadsAtMost512BytesAtATime)
{
    FakeConverter fake;
    fake.script("on *\nout " + std::string(2000, 'a') + "\nsleep 50\nexit 0\n");
    Probe use;
    std::string code;
    ASSERT_TRUE(run_converter(use, CommandLine(fake.converter()), code, fake.env));
    EXPECT_EQ(use.text.size(), 2000u);
    EXPECT_GE(use.chunks, 4);
}

// These three blocks are three ways to stop early while the converter hangs. A stop word makes
// run_converter return true. A raised cancel flag makes it return false, with code unchanged and
// ended not called. A throwing use lets the exception out. In each case the converter is killed.
TEST(Runner, EarlyEndCancelAndErrorsKillTheConverter)
{
    FakeConverter fake;
    fake.script("on *\nout ready\\n\nhang\n");
    {
        Probe use;
        use.stop_word = "ready";
        std::string code;
        EXPECT_TRUE(run_converter(use, CommandLine(fake.converter()), code, fake.env));
        EXPECT_TRUE(child_processes().empty());
    }
    {
        std::atomic<bool> cancel{false};
        Probe use;
        use.cancel_ = &cancel;
        use.cancel_after_chunk = true;
        std::string code = "as before";
        EXPECT_FALSE(run_converter(use, CommandLine(fake.converter()), code, fake.env));
        EXPECT_EQ(code, "as before");
        EXPECT_FALSE(use.ended_by_itself);
        EXPECT_TRUE(child_processes().empty());
    }
    {
        Probe use;
        use.throw_on_chunk = true;
        std::string code;
        EXPECT_THROW(run_converter(use, CommandLine(fake.converter()), code, fake.env),
                     std::runtime_error);
        EXPECT_TRUE(child_processes().empty());
    }
}

// The script prints nothing, so cancel can only be seen between waits. pump runs once per turn,
// and turns equal to 20 means the run stopped on the very turn that raised the flag.
TEST(Runner, CancelIsSeenWhileTheConverterIsSilent)
{
    FakeConverter fake;
    fake.script("on *\nhang\n");
    std::atomic<bool> cancel{false};
    int turns = 0;
    fake.env.pump = [&] {
        if (++turns == 20)
            cancel = true;
    };
    Probe use;
    use.cancel_ = &cancel;
    std::string code;
    EXPECT_FALSE(run_converter(use, CommandLine(fake.converter()), code, fake.env));
    EXPECT_EQ(turns, 20);
    EXPECT_TRUE(child_processes().empty());
}

// A child process whose steps fail on demand.
class FailingProcess final : public ChildProcess
{
  public:
    // Only the chosen Step returns false. read always fails, so with Step::read the pipe, start
    // and peek steps succeed, peek reports a byte waiting, and then the read fails.
    explicit FailingProcess(Step failing) : failing_(failing) {}
    bool create_pipe() override { return failing_ != Step::pipe; }
    bool start(const std::vector<std::string>&, const std::string&) override
    {
        return failing_ != Step::start;
    }
    bool peek(std::uint32_t& waiting) override
    {
        waiting = 1;
        return failing_ != Step::peek;
    }
    bool read(char*, std::uint32_t, std::uint32_t&) override { return false; }
    bool wait_for_output(int) override { return false; }
    bool has_ended() override { return false; }
    ExitStatus exit_status() const override { return {}; }
    void terminate() override {}
    void close() override {}

  private:
    Step failing_;
};

// Each code is "0", then the use's digit, then the failed step: pipe 1, start 2, peek 3, read 4.
// For example, digit 2 with a failed start gives 022.
TEST(Runner, EachFailedStepGivesItsCode)
{
    FakeConverter fake;
    const std::pair<Step, int> cases[] = {
        {Step::pipe, 1}, {Step::start, 2}, {Step::peek, 3}, {Step::read, 4}};
    for (int digit = 0; digit <= 4; ++digit) {
        for (auto [step, d] : cases) {
            // The replaced make_process means no program is started, so the command line "x" is
            // never run.
            fake.env.make_process = [step] { return std::make_unique<FailingProcess>(step); };
            Probe use;
            use.digit_ = digit;
            std::string code;
            EXPECT_FALSE(run_converter(use, CommandLine("x"), code, fake.env));
            EXPECT_EQ(code, "0" + std::to_string(digit) + std::to_string(d));
        }
    }
}

} // namespace
} // namespace calm
