// The batch run in this process with the scripted converter, for what the
// real converter cannot be made to do on demand.

#include "cli/batch.h"
#include "fake_converter.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

TEST(BatchProbe, ASourceWhoseProbeRunsOutOfTimeIsProbedOnce)
{
    test::FakeConverter fake;
    // A short answer limit lets the hanging script's probe run out of time quickly, so the case
    // does not stall the suite.
    fake.env.answer_limit_ms = 300;
    const fs::path source = fake.root() / "stalled.mp4";
    test::write_file(source, "a file on a stalled network share");
    struct Case
    {
        const char* shows;
        const char* script;
        std::size_t probes;
    };
    // The expected probe count comes from the fake's run log. An answer that never comes leads to
    // one probe. An answer that comes but has no duration leads to a second try.
    const Case cases[] = {
        {"no answer: asked once", "on *\nhang\n", 1},
        {"a description without a duration: asked again", "on *\nout Input #0\\n\nexit 1\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        fake.script(c.script);
        // Clearing the log keeps runs() to this case's converter runs, so the first case's probe
        // does not count in the second case.
        fake.clear_log();
        BatchArguments arguments;
        arguments.sources = {source.string()};
        std::string report;
        BatchSetting setting;
        setting.write = [&](const std::string& text) { report += text; };
        EXPECT_EQ(run_batch(arguments, fake.env, setting), 1);
        EXPECT_EQ(fake.runs().size(), c.probes) << report;
        EXPECT_NE(report.find("File load error! "), std::string::npos) << report;
        // No child may outlive the batch, so the hung converter must have been ended.
        EXPECT_TRUE(test::child_processes().empty());
    }
}

} // namespace
} // namespace calm
