/*
 * Tests move_into_place, which moves a finished temporary file onto its target name. For each mix
 * of an existing target and the replace flag, it checks the CommitResult and that reason stays
 * empty, including for target_exists. It also checks what the target holds and whether the source
 * is left. A move whose source and target folder are both missing must fail, with reason starting
 * with the target path.
 */
#include "system/file_commit.h"

#include "fake_converter.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

TEST(WindowsMoveIntoPlace, ReplacesOnlyWhenAskedAndSaysWhyItFailed)
{
    struct Case
    {
        const char* shows;
        bool target_there;
        bool replace;
        CommitResult result;
        const char* target_holds;
        bool source_left;
    };
    const Case cases[] = {
        {"a new name, not replacing", false, false, CommitResult::done, "new", false},
        {"a new name, replacing", false, true, CommitResult::done, "new", false},
        {"a file there, not replacing: both stay", true, false, CommitResult::target_exists, "old",
         true},
        {"a file there, replacing", true, true, CommitResult::done, "new", false},
    };
    // Each case gets its own scratch folder, so no file from one case is seen by the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        test::FakeConverter folder(false);
        const fs::path from = folder.root() / ".calm-0000abcd.mp4";
        const fs::path to = folder.root() / "out.mp4";
        test::write_file(from, "new");
        if (c.target_there)
            test::write_file(to, "old");
        std::string reason;
        EXPECT_EQ(move_into_place(from.string(), to.string(), c.replace, reason), c.result);
        EXPECT_EQ(reason, "");
        EXPECT_EQ(test::read_file(to), c.target_holds);
        EXPECT_EQ(fs::exists(from), c.source_left);
    }
    test::FakeConverter folder(false);
    const std::string to = (folder.root() / "missing" / "out.mp4").string();
    std::string reason;
    EXPECT_EQ(move_into_place((folder.root() / "nothing").string(), to, false, reason),
              CommitResult::failed);
    // rfind at position 0 is a prefix check: reason must begin with the target path followed by ":
    // ".
    EXPECT_EQ(reason.rfind(to + ": ", 0), 0u) << reason;
}

} // namespace
} // namespace calm
