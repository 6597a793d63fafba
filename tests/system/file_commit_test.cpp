#include "system/file_commit.h"

#include "fake_converter.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool windows_files = true;
#else
constexpr bool windows_files = false;
#endif

TEST(MoveIntoPlace, ReplacesOnlyWhenAskedAndKeepsTheReplacedFilesMode)
{
    // Windows keeps no such mode: only the read-only flag, which is left alone here.
    const bool modes = !windows_files;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read | fs::perms::owner_exec;
    struct Case
    {
        const char* shows;
        bool target_there;
        bool replace;
        CommitResult result;
        const char* target_holds; // nullptr: no target
        bool source_left;
    };
    const Case cases[] = {
        {"a new name, not replacing", false, false, CommitResult::done, "new", false},
        {"a new name, replacing", false, true, CommitResult::done, "new", false},
        {"a file there, not replacing: both stay", true, false, CommitResult::target_exists, "old",
         true},
        {"a file there, replacing", true, true, CommitResult::done, "new", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        test::FakeConverter folder(false);
        const fs::path from = folder.root() / ".calm-0000abcd.mp4";
        const fs::path to = folder.root() / "out.mp4";
        test::write_file(from, "new");
        if (modes)
            fs::permissions(from, fs::perms::owner_read | fs::perms::owner_write);
        if (c.target_there) {
            test::write_file(to, "old");
            if (modes)
                fs::permissions(to, mode);
        }
        std::string reason;
        EXPECT_EQ(move_into_place(from.string(), to.string(), c.replace, reason), c.result);
        EXPECT_EQ(reason, "");
        EXPECT_EQ(test::read_file(to), c.target_holds);
        EXPECT_EQ(fs::exists(from), c.source_left);
        if (c.target_there && modes) {
            EXPECT_EQ(fs::status(to).permissions(), mode) << "the mode of the file it replaced";
        }
    }
}

TEST(MoveIntoPlace, AFailureSaysWhy)
{
    test::FakeConverter folder(false);
    const fs::path to = folder.root() / "missing" / "out.mp4";
    for (const bool replace : {false, true}) {
        std::string reason;
        EXPECT_EQ(
            move_into_place((folder.root() / "nothing").string(), to.string(), replace, reason),
            CommitResult::failed);
        // The system's own words follow the name.
        EXPECT_EQ(reason.rfind(to.string() + ": ", 0), 0u) << reason;
        if (!windows_files) {
            EXPECT_EQ(reason, to.string() + ": No such file or directory");
        }
    }
}

} // namespace
} // namespace calm
