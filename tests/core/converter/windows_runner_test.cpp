#include "core/converter/runner.h"
#include "fake_converter.h"
#include "quiet_use.h"

#include <gtest/gtest.h>

// On Windows the converter is handed the command line's Windows form through
// the wide-character functions: names outside the user's code page, blanks and
// double blanks reach it as they are.
namespace calm {
namespace {

using test::FakeConverter;

TEST(WindowsRunner, NamesOutsideTheCodePageReachTheConverterWhole)
{
    FakeConverter fake;
    fake.script("on *\nexit 0\n");
    const std::string folder = fake.root().string();
    const std::string source = folder + "\\Gr\xC3\xBC\xC3\x9F"
                                        "e \xE6\x97\xA5\xE6\x9C\xAC.mp4";
    const std::string target = folder + "\\\xD0\x96  -steady.mp4";
    Quiet use;
    std::string code;
    EXPECT_TRUE(run_converter(use,
                              CommandLine(fake.converter())
                                  .text(" -i ")
                                  .file(source)
                                  .text("  -vf  \"unsharp=5:5:0.8\" ")
                                  .file(target),
                              code, fake.env, folder));
    EXPECT_EQ(code, "");
    const auto runs = fake.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cwd, folder);
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{fake.converter(), "-i", source, "-vf",
                                                      "unsharp=5:5:0.8", target}));
}

} // namespace
} // namespace calm
