/*
 * Checks that profile values written with write_profile_string are read back by
 * read_profile_string, and how the profile rules apply. Each test works in a fresh root folder
 * from FakeConverter. The tests cover defaults for a missing file, key or section, parsing of a
 * hand-written file, how relative names resolve, and the error message for a path that cannot be
 * written.
 */
#include "system/profile.h"

#include "fake_converter.h"

#include <gtest/gtest.h>
#include <stdexcept>

// The profile file through the system's own profile functions.
namespace calm {
namespace {

namespace fs = std::filesystem;

// Copies the path's UTF-8 bytes into a plain std::string, which compiles whether u8string returns
// std::string or std::u8string.
std::string utf8_of(const fs::path& p)
{
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

TEST(WindowsProfile, ValuesWrittenAreReadBackByteForByte)
{
    test::FakeConverter rig(false);
    // The folder's own name is outside every single code page.
    fs::create_directory(rig.root() / fs::path(u8"\u0416\u65e5"));
    const std::string path = utf8_of(rig.root() / fs::path(u8"\u0416\u65e5") / "calmview.ini");
    const std::pair<const char*, std::string> values[] = {
        {"shakiness", "8"},
        {"lastfolder", "C:\\Users\\\xC3\xA9l\xC3\xA8ve\\\xE6\x97\xA5\xE6\x9C\xAC \xD0\x96"},
        {"quoted", "say \"hi\""},
        {"blanks", "a  b"},
    };
    // Before any write the file does not exist, so the default comes back.
    EXPECT_EQ(read_profile_string(path, "options", "shakiness", "5"), "5") << "no file yet";
    for (const auto& [key, value] : values)
        write_profile_string(path, "options", key, value);
    for (const auto& [key, value] : values)
        EXPECT_EQ(read_profile_string(path, "OPTIONS", key, "none"), value) << key;
    write_profile_string(path, "options", "shakiness", "9");
    EXPECT_EQ(read_profile_string(path, "options", "shakiness", "5"), "9") << "replaced";
    EXPECT_EQ(read_profile_string(path, "options", "accuracy", "15"), "15") << "missing key";
    EXPECT_EQ(read_profile_string(path, "other", "shakiness", "5"), "5") << "missing section";
}

TEST(WindowsProfile, ReadsAFileWrittenElsewhereAsTheProfileRulesSay)
{
    test::FakeConverter rig(false);
    const std::string path = utf8_of(rig.root() / "calmview.ini");
    // The expected results are "7" after trimming the blanks around key and value, "12" with its
    // quotes stripped, and the 3000-character zoom value cut to profile_value_limit.
    test::write_file(rig.root() / "calmview.ini",
                     "[Options]\r\n  Shakiness =  7  \r\nsmoothing=\"12\"\r\nzoom=" +
                         std::string(3000, 'z') + "\r\n");
    EXPECT_EQ(read_profile_string(path, "options", "shakiness", "5"), "7");
    EXPECT_EQ(read_profile_string(path, "options", "smoothing", "10"), "12");
    EXPECT_EQ(read_profile_string(path, "options", "zoom", "0").size(), profile_value_limit);
}

TEST(WindowsProfile, ARelativeNameIsTheWorkingFoldersNotTheWindowsFolders)
{
    test::FakeConverter rig(false);
    const fs::path before = fs::current_path();
    fs::current_path(rig.root());
    write_profile_string("calmview.ini", "options", "shakiness", "4");
    // The old working folder is restored before checking, so a failed check cannot leave later
    // tests inside the rig's folder.
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(rig.root() / "calmview.ini"));
}

TEST(WindowsProfile, AFileThatCannotBeWrittenNamesItsFullPath)
{
    test::FakeConverter rig(false);
    // A folder placed at the file's name makes the write fail.
    fs::create_directory(rig.root() / "calmview.ini");
    const std::string path = utf8_of(rig.root() / "calmview.ini");
    try {
        write_profile_string(path, "options", "shakiness", "5");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}

} // namespace
} // namespace calm
