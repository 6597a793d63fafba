/*
 * Checks read_profile_string and write_profile_string against a real file in a scratch folder made
 * by test::FakeConverter(false). The first test writes two keys through differently cased section
 * names and expects a single "[options]" section in the file. Quotes stay in the file but are
 * stripped on reading, and the default is returned for an absent file or key. The second test
 * expects each unwritable path to throw std::runtime_error naming the absolute path, and a later
 * read to give the default.
 */
#include "system/profile.h"

#include "fake_converter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

// The profile file as this system's own code reads and writes it, byte for byte.
namespace calm {
namespace {

namespace fs = std::filesystem;

TEST(Profile, FileReadAndWrite)
{
    test::FakeConverter folder(false);
    const auto path = (folder.root() / "calmview.ini").string();
    // The file does not exist yet, so reading returns the default.
    EXPECT_EQ(read_profile_string(path, "options", "shakiness", "5"), "5") << "no file";
    write_profile_string(path, "options", "shakiness", "8");
    // "Options" matches the section written above without regard to case, so the key joins it
    // instead of opening a second section.
    write_profile_string(path, "Options", "smoothing", "\"12\"");
    EXPECT_EQ(test::read_file(path), "[options]\nshakiness=8\nsmoothing=\"12\"\n");
    EXPECT_EQ(read_profile_string(path, "OPTIONS", "shakiness", "5"), "8");
    EXPECT_EQ(read_profile_string(path, "options", "smoothing", "10"), "12");
    EXPECT_EQ(read_profile_string(path, "options", "accuracy", "15"), "15") << "missing key";
}

TEST(Profile, AFileThatCannotBeWrittenNamesItsFullPath)
{
    test::FakeConverter folder(false);
    test::write_file(folder.root() / "plain", "not a folder");
    fs::create_directory(folder.root() / "calmview.ini");
    // Suffixing the scratch folder's unique name makes it unlikely that this relative folder
    // exists in the working directory.
    const std::string relative = "calm-no-such-folder-" + folder.root().filename().string();
    struct Case
    {
        const char* what;
        std::string path;
        std::string shown;
    };
    // The expected message for the relative case is resolved against fs::current_path(), so the
    // error must show the full path, not the one passed in.
    const Case cases[] = {
        {"its folder is a file", (folder.root() / "plain/calmview.ini").string(),
         (folder.root() / "plain/calmview.ini").string()},
        {"a folder stands in its place", (folder.root() / "calmview.ini").string(),
         (folder.root() / "calmview.ini").string()},
        {"a relative path under a missing folder", relative + "/calmview.ini",
         (fs::current_path() / relative / "calmview.ini").string()},
    };
    for (const auto& c : cases) {
        try {
            write_profile_string(c.path, "options", "shakiness", "5");
            // Reached only when the write did not throw.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + c.shown) << c.what;
        }
        // A failed write leaves nothing to read, so the default comes back.
        EXPECT_EQ(read_profile_string(c.path, "options", "shakiness", "5"), "5") << c.what;
    }
}

} // namespace
} // namespace calm
