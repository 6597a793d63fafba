/*
 * Tests move_into_place, which moves a finished file from a hidden temporary name to its target,
 * with a fake converter rig used only for its folder. The table covers each mix of an existing
 * target and the replace flag, and a second test checks the failure when the target's folder is
 * gone.
 */
#include "system/file_commit.h"

#include "fake_converter.h"
#include "test_system.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Windows keeps no permission bits, only a read-only flag, left alone here.
#ifdef _WIN32
constexpr bool files_have_modes = false;
#else
constexpr bool files_have_modes = true;
#endif

TEST(MoveIntoPlace, ReplacesOnlyWhenAskedAndKeepsTheReplacedFilesMode)
{
    // Owner read, write and execute plus read for the rest, a mode the source never has, so seeing
    // it on the target shows it came from the replaced file.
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
        // The source is left with owner read and write only, so its mode differs from mode.
        if (files_have_modes)
            fs::permissions(from, fs::perms::owner_read | fs::perms::owner_write);
        if (c.target_there) {
            test::write_file(to, "old");
            if (files_have_modes)
                fs::permissions(to, mode);
        }
        std::string reason;
        // A refused replace gives target_exists with an empty reason, not a failure.
        EXPECT_EQ(move_into_place(from.string(), to.string(), c.replace, reason), c.result);
        EXPECT_EQ(reason, "");
        EXPECT_EQ(test::read_file(to), c.target_holds);
        EXPECT_EQ(fs::exists(from), c.source_left);
        if (c.target_there && files_have_modes) {
            EXPECT_EQ(fs::status(to).permissions(), mode) << "the mode of the file it replaced";
        }
    }
}

// The target's folder went away while the job ran.
TEST(MoveIntoPlace, AFailureSaysWhy)
{
    test::FakeConverter folder(false);
    const fs::path from = folder.root() / ".calm-0000abcd.mp4";
    const fs::path to = folder.root() / "missing" / "out.mp4";
    test::write_file(from, "new");
    // Both flags fail the same way, and each time the source is left as it was.
    for (const bool replace : {false, true}) {
        std::string reason;
        EXPECT_EQ(move_into_place(from.string(), to.string(), replace, reason),
                  CommitResult::failed);
        // The reason is the target path, a colon and the system's words for a missing folder.
        EXPECT_EQ(reason, to.string() + ": " + test::no_such_folder_words());
        EXPECT_EQ(test::read_file(from), "new") << "the finished file stays";
    }
}

} // namespace
} // namespace calm
