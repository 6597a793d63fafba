/*
 * Checks the Windows folder and file helpers. It covers where the program and the system folder
 * are, how names are split and judged absolute, which folders take new files, and per-user folders
 * read from environment variables. It also covers private job folders and file identity for names
 * outside the code page. Tests use real folders under the fake converter's scratch root and pass
 * names as UTF-8 built from u8string(); user_folders_from gets a lookup lambda over a map.
 */
#include "system/file_identity.h"
#include "system/folders.h"
#include "system/private_folder.h"
#include "system/user_folders.h"

#include "fake_converter.h"
#include "test_system.h"

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Keeps the low byte of each of the first n wide characters, so the result equals the wide text
// only where that text is ASCII.
std::string narrow_ascii(const wchar_t* w, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char>(w[i]);
    return out;
}

TEST(WindowsFolders, ProgramFolderHoldsThisProgramAndTheConverterIsUnderWindows)
{
    const std::string folder = program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(fs::exists(folder + "calm_system_tests.exe")) << folder;

    wchar_t windows[MAX_PATH];
    // GetWindowsDirectoryW returns the length without the terminating null, so exactly n
    // characters are compared.
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(system_folder_for(folder), narrow_ascii(windows, n));
    // system_folder_for must give the Windows folder whatever program folder it is passed.
    EXPECT_EQ(system_folder_for("D:\\elsewhere\\"), system_folder_for(folder))
        << "the converter's place does not move with the program";
}

TEST(WindowsFolders, FolderOfTakesEitherSeparator)
{
    // Everything up to and including the last separator of either kind is kept; a bare name has no
    // folder and gives "".
    EXPECT_EQ(folder_of("C:\\a\\b\\c.mp4"), "C:\\a\\b\\");
    EXPECT_EQ(folder_of("C:/a/b/c.mp4"), "C:/a/b/");
    EXPECT_EQ(folder_of("C:\\a/b\\c.mp4"), "C:\\a/b\\");
    EXPECT_EQ(folder_of("c.mp4"), "");
}

TEST(WindowsFolders, NewFilesWhereAFolderStands)
{
    const fs::path root = test::make_test_root();
    test::write_file(root / "file", "x");
    // Only an existing folder written with a trailing separator takes new files; a missing folder,
    // a file and the empty name do not.
    EXPECT_TRUE(folder_takes_new_files(root.string() + "\\"));
    EXPECT_FALSE(folder_takes_new_files((root / "gone").string() + "\\"));
    EXPECT_FALSE(folder_takes_new_files((root / "file").string()));
    EXPECT_FALSE(folder_takes_new_files(""));
    fs::remove_all(root);
}

// "Open with Calmora" hands the program a name with its drive.
TEST(WindowsFolders, NamesWithADriveOrAShareAreAbsolute)
{
    // Absolute means a drive followed by a separator, a share, or a leading separator. "C:a.mp4"
    // has a drive but no separator and counts as not absolute.
    for (const char* name :
         {"C:\\v\\a.mp4", "c:/v/a.mp4", "\\\\server\\v\\a.mp4", "\\v\\a.mp4", "/v/a.mp4"})
        EXPECT_TRUE(is_absolute_name(name)) << name;
    for (const char* name : {"a.mp4", ".\\a.mp4", "C:a.mp4", "v\\a.mp4", ""})
        EXPECT_FALSE(is_absolute_name(name)) << name;
    // The old working folder is restored before any check, so a failure cannot leave later tests
    // running in the scratch folder.
    const fs::path before = fs::current_path();
    test::FakeConverter rig(false);
    const fs::path folder = rig.root() / fs::path(u8"\u00e9t\u00e9");
    fs::create_directory(folder);
    fs::current_path(folder);
    const std::string seen = working_folder();
    fs::current_path(before);
    // working_folder must give the current folder as UTF-8, matching the path's u8string byte for
    // byte.
    EXPECT_EQ(seen, std::string(reinterpret_cast<const char*>(folder.u8string().c_str())));
}

TEST(WindowsUserFolders, TheUsersOwnPlacesFromTheEnvironment)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> variables;
        UserFolders expected;
    };
    // APPDATA gives config, LOCALAPPDATA gives cache with a further "cache" folder, TEMP and else
    // TMP give runtime, and USERPROFILE gives home. Unset, empty or relative values fall back to
    // folders under home, and home falls back to "F:\\". Every result ends in a backslash whether
    // or not the variable did.
    const Case cases[] = {
        {"all set",
         {{"APPDATA", "C:\\Users\\ann\\AppData\\Roaming"},
          {"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local\\"},
          {"TEMP", "C:\\Users\\ann\\AppData\\Local\\Temp"},
          {"USERPROFILE", "C:\\Users\\ann"}},
         {"C:\\Users\\ann\\AppData\\Roaming\\Calmora\\",
          "C:\\Users\\ann\\AppData\\Local\\Calmora\\cache\\",
          "C:\\Users\\ann\\AppData\\Local\\Temp\\", "C:\\Users\\ann\\"}},
        {"TMP when TEMP is unset, a shared folder counts",
         {{"APPDATA", "\\\\server\\ann"}, {"LOCALAPPDATA", "D:\\local"}, {"TMP", "D:\\tmp\\"}},
         {"\\\\server\\ann\\Calmora\\", "D:\\local\\Calmora\\cache\\", "D:\\tmp\\", "F:\\"}},
        {"relative and empty values count as unset",
         {{"APPDATA", "roaming"},
          {"LOCALAPPDATA", ""},
          {"TEMP", "temp"},
          {"USERPROFILE", "E:\\ann"}},
         {"E:\\ann\\AppData\\Roaming\\Calmora\\", "E:\\ann\\AppData\\Local\\Calmora\\cache\\",
          "E:\\ann\\AppData\\Local\\Temp\\", "E:\\ann\\"}},
        {"nothing set",
         {},
         {"F:\\AppData\\Roaming\\Calmora\\", "F:\\AppData\\Local\\Calmora\\cache\\",
          "F:\\AppData\\Local\\Temp\\", "F:\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folders = user_folders_from(
            [&](const char* name) -> const char* {
                const auto it = c.variables.find(name);
                return it == c.variables.end() ? nullptr : it->second.c_str();
            },
            "F:\\");
        EXPECT_EQ(folders.config, c.expected.config);
        EXPECT_EQ(folders.cache, c.expected.cache);
        EXPECT_EQ(folders.runtime, c.expected.runtime);
        EXPECT_EQ(folders.home, c.expected.home);
    }
    // The real environment must give an existing runtime folder and a config folder inside the
    // program's own subfolder.
    const UserFolders mine = user_folders();
    EXPECT_TRUE(fs::is_directory(mine.runtime)) << mine.runtime;
    EXPECT_NE(mine.config.find("\\Calmora\\"), std::string::npos) << mine.config;
}

TEST(WindowsPrivateFolder, MadeFreshListedAndRemovedWithItsContent)
{
    test::FakeConverter rig(false);
    const std::string base = (rig.root() / "run").string() + "\\";
    // Two folders from one base and prefix must differ. Later, a plain file named with the prefix
    // must stay out of the listing.
    PrivateFolder a, b;
    std::string reason;
    ASSERT_TRUE(a.create(base, "calm-job-", reason)) << reason;
    ASSERT_TRUE(b.create(base, "calm-job-", reason)) << reason;
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().rfind(base + "calm-job-", 0), 0u) << a.path();
    test::write_file(a.path() + "transforms.trf", "x");
    test::write_file(base + "calm-job-plainfile", "not a folder");

    auto listed = own_private_folders(base, "calm-job-");
    // Both lists are sorted before comparing, so the order own_private_folders returns does not
    // matter.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected{a.path(), b.path()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    const std::string gone = a.path();
    // remove must delete the folder along with the file written in it.
    a.remove();
    EXPECT_FALSE(fs::exists(gone));
    // A base that does not exist makes create fail with a reason saying so.
    EXPECT_FALSE(b.create(base + "no-such\\", "calm-job-", reason));
    EXPECT_NE(reason.find("Cannot make a private folder in"), std::string::npos) << reason;
}

// The identity must change when the write time moves, and must differ by inode for another file of
// the same size and time. It must be empty for a folder or a missing name.
TEST(WindowsFileIdentity, ChangesWithTheFileAndHoldsForANameOutsideTheCodePage)
{
    test::FakeConverter rig(false);
    const fs::path clip = rig.root() / fs::path(u8"\u00e9t\u00e9 \u65e5.mp4");
    test::write_file(clip, "0123456789");
    // The UTF-8 form is used because the name holds characters the code page cannot.
    const std::string name = reinterpret_cast<const char*>(clip.u8string().c_str());
    const auto first = file_identity(name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 10);
    EXPECT_EQ(file_identity(name), first) << "nothing changed";

    // Moving the write time 5 seconds later must be enough for the identity to differ.
    fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(5));
    EXPECT_NE(file_identity(name), first) << "touched";

    const fs::path other = rig.root() / "other.mp4";
    test::write_file(other, "0123456789");
    fs::last_write_time(other, fs::last_write_time(clip));
    const auto second = file_identity(reinterpret_cast<const char*>(other.u8string().c_str()));
    ASSERT_TRUE(second);
    EXPECT_NE(second->inode, file_identity(name)->inode) << "another file, same size and time";

    EXPECT_FALSE(file_identity(rig.root().string())) << "a folder";
    EXPECT_FALSE(file_identity((rig.root() / "missing").string()));

    const auto program = program_identity(name);
    ASSERT_TRUE(program);
    // The last 12 bytes of the UTF-8 name must end the resolved path.
    EXPECT_TRUE(program->resolved_path.ends_with(name.substr(name.size() - 12)))
        << program->resolved_path;
}

} // namespace
} // namespace calm
