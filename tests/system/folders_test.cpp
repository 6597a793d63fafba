#include "system/folders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(Folders, SystemFolderSitsBesideTheProgramFolder)
{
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
    EXPECT_EQ(folder_of("c.mp4"), "");
}

TEST(Folders, OnlyANameFromTheRootIsAbsolute)
{
    for (const char* name : {"/v/a.mp4", "/", "//v"})
        EXPECT_TRUE(is_absolute_name(name)) << name;
    for (const char* name : {"a.mp4", "./a.mp4", "C:\\v\\a.mp4", "\\v", ""})
        EXPECT_FALSE(is_absolute_name(name)) << name;
    EXPECT_EQ(working_folder(), std::filesystem::current_path().string());
}

} // namespace
} // namespace calm
