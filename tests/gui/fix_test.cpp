/*
 * Tests prepare_save_dialog on a save dialog state, given a source path and a fallback folder. It
 * proposes the source name with -steady before the extension: beside the source when that folder
 * takes new files, else in the fallback, else as the bare name. It also resets the filter index to
 * 0, sets the default extension and puts the source's type first in the filter, upper case then
 * lower case.
 */
#include "gui/fix.h"
#include "system/folders.h"
#include "test_system.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

TEST(SaveTypes, PreparingTheDialogSuggestsTheTargetAndSelectsTheSourcesType)
{
    // Folders as the program holds them: with their trailing separator.
    const auto folder = [](const fs::path& path) {
        return path.string() + static_cast<char>(fs::path::preferred_separator);
    };
    const fs::path root = test::make_test_root();
    const std::string clips = folder(root / "clips");
    fs::create_directories(clips);
    // A folder under root that refuses writes; the assertion below keeps the read-only cases from
    // passing for nothing where writes would still succeed there.
    const std::string locked = test::read_only_folder(root);
    ASSERT_FALSE(folder_takes_new_files(locked)) << locked;
    const std::string home = folder(root / "home");
    const struct
    {
        const char* shows;
        std::string source;
        std::string fallback;
        std::string file_name;
        std::string default_ext;
        std::string first_type;
    } cases[] = {
        {"beside the source, named as calmora --fix names it", clips + "a.Mp4", home,
         clips + "a-steady.Mp4", "Mp4", "*.MP4|*.mp4|"},
        {"a source without extension", clips + "notes", home, clips + "notes-steady", "", "*|*|"},
        {"a dot in the name is no extension of its own", clips + "trip.2024.mkv", home,
         clips + "trip.2024-steady.mkv", "mkv", "*.MKV|*.mkv|"},
        {"a read-only folder: the home folder instead", locked + "a.mp4", home,
         home + "a-steady.mp4", "mp4", "*.MP4|*.mp4|"},
        {"a read-only folder and no home: the name alone", locked + "a.mp4", "", "a-steady.mp4",
         "mp4", "*.MP4|*.mp4|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        SaveDialogState d;
        // Stale values, so the checks show that preparing replaces them.
        d.file_name = "/v/old.mp4";
        d.filter_index = 3;
        prepare_save_dialog(d, c.source, c.fallback);
        EXPECT_EQ(d.file_name, c.file_name);
        EXPECT_EQ(d.filter_index, 0);
        EXPECT_EQ(d.default_ext, c.default_ext);
        // An extensionless source gets * as its type and an empty default extension; trip.2024.mkv
        // takes only mkv.
        EXPECT_EQ(d.filter.substr(0, c.first_type.size()), c.first_type);
    }
    // The locked folder must be writable again before remove_all can delete what lies under it.
    fs::permissions(root, fs::perms::owner_all);
    fs::remove_all(root);
}

} // namespace
} // namespace calm
