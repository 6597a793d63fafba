/*
 * Tests the helpers for the program's folders on Linux: where the system folder lies, folder
 * names, absolute names and where new files may be made.
 */
#include "system/folders.h"
#include "test_system.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(Folders, SystemFolderSitsBesideTheProgramFolder)
{
    // The trailing bin/ becomes lib/calmora, and a blank in the path is kept.
    EXPECT_EQ(system_folder_for("/usr/bin/"), "/usr/lib/calmora");
    EXPECT_EQ(system_folder_for("/home/a b/build/bin/"), "/home/a b/build/lib/calmora");
    // No length limit on the folder.
    const std::string deep = "/" + std::string(300, 'd') + "/bin/";
    EXPECT_EQ(system_folder_for(deep), "/" + std::string(300, 'd') + "/lib/calmora");
}

TEST(Folders, ProgramFolderEndsWithASeparator)
{
    const auto f = program_folder();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back(), '/');
    EXPECT_EQ(folder_of("/a/b/c.mp4"), "/a/b/");
    // folder_of keeps the separator and gives an empty string for a bare name.
    EXPECT_EQ(folder_of("c.mp4"), "");
}

TEST(Folders, OnlyANameFromTheRootIsAbsolute)
{
    for (const char* name : {"/v/a.mp4", "/", "//v"})
        EXPECT_TRUE(is_absolute_name(name)) << name;
    // Drive letters, backslashes and an empty name do not count as absolute here.
    for (const char* name : {"a.mp4", "./a.mp4", "C:\\v\\a.mp4", "\\v", ""})
        EXPECT_FALSE(is_absolute_name(name)) << name;
    EXPECT_EQ(working_folder(), std::filesystem::current_path().string());
}

TEST(Folders, NewFilesOnlyWhereTheUserMayMakeThem)
{
    namespace fs = std::filesystem;
    const fs::path root = test::make_test_root();
    // A plain file, for the case of a name that is not a folder.
    std::ofstream(root / "file") << "x";
    const struct
    {
        const char* shows;
        std::string folder;
        bool takes;
    } cases[] = {
        {"the user's own folder", root.string() + "/", true},
        {"a read-only folder", test::read_only_folder(root), false},
        {"a folder that is not there", (root / "gone").string() + "/", false},
        {"a file", (root / "file").string(), false},
        {"no name", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folder_takes_new_files(c.folder), c.takes) << c.shows << ": " << c.folder;
    // Removed only after the loop, which failed expectations do not stop.
    fs::remove_all(root);
}

} // namespace
} // namespace calm
