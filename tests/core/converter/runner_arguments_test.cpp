#include "core/converter/runner.h"
#include "fake_converter.h"
#include "quiet_use.h"

#include <gtest/gtest.h>

// The names a file may have on Linux, quotes included, reach the converter whole.
namespace calm {
namespace {

using test::FakeConverter;

TEST(Runner, PassesArgumentsAndWorkingFolder)
{
    FakeConverter fake;
    fake.script("on *\nexit 0\n");
    Quiet use;
    std::string code;
    const auto folder = fake.root().string();
    run_converter(use, CommandLine(fake.converter()).text(" -i ").file("a \"b\".mp4"), code,
                  fake.env, folder);
    const auto runs = fake.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cwd, folder);
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{fake.converter(), "-i", "a \"b\".mp4"}));
}

} // namespace
} // namespace calm
