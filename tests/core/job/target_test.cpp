/*
 * Tests the helpers that place a job's output: the file types a save dialog offers and its default
 * extension, the default target name, whether a target names the source file, and a temporary
 * output that reaches the target only by a commit. Most tests are tables, and each row's
 * description is streamed into its failure messages. The same_file and TemporaryOutput tests use
 * the real file system, under the root folder of a FakeConverter.
 */
#include "core/job/target.h"
#include "fake_converter.h"
#include "system/dialogs.h"
#include "test_system.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// A filter is a flat list of description|pattern pairs, and filter_pairs splits it, so its size is
// the number of types offered. For clip.mkv, the MKV pair comes first and then the 13 other listed
// types follow, which makes 14 pairs with no MKV pair repeated.
TEST(SaveTypes, OffersTheSourcesOwnTypeFirstAndNoTypeTwice)
{
    struct Case
    {
        const char* shows;
        const char* source;
        std::string filter;
        const char* default_ext;
        std::size_t types;
    };
    // This is the listed order with the MKV pair taken out, which is exactly what must follow a
    // leading MKV pair.
    const std::string all_but_mkv = "*.AVI|*.avi|*.MPG|*.mpg|*.MPEG|*.mpeg|*.WMV|*.wmv|*.MP4|*.mp4|"
                                    "*.M4V|*.m4v|*.FLV|*.flv|*.WEBM|*.webm|*.MOV|*.mov|*.VOB|*.vob|"
                                    "*.ASF|*.asf|*.TS|*.ts|*.MTS|*.mts|";
    const std::string all = "*.AVI|*.avi|*.MPG|*.mpg|*.MPEG|*.mpeg|*.WMV|*.wmv|*.MP4|*.mp4|"
                            "*.M4V|*.m4v|*.FLV|*.flv|*.MKV|*.mkv|*.WEBM|*.webm|*.MOV|*.mov|"
                            "*.VOB|*.vob|*.ASF|*.asf|*.TS|*.ts|*.MTS|*.mts|";
    // In the last row the dot belongs to the folder "/v.d", not to the file, so there is no
    // extension: a "*|*" pair comes first and the default extension is empty.
    const Case cases[] = {
        {"a listed type comes first, the other 13 in order", "/v/clip.mkv",
         "*.MKV|*.mkv|" + all_but_mkv, "mkv", 14},
        {"mixed case: upper description, lower pattern, case kept in the default", "/v/a.Mp4",
         "*.MP4|*.mp4|*.AVI|*.avi|*.MPG|*.mpg|*.MPEG|*.mpeg|*.WMV|*.wmv|*.M4V|*.m4v|*.FLV|*.flv|"
         "*.MKV|*.mkv|*.WEBM|*.webm|*.MOV|*.mov|*.VOB|*.vob|*.ASF|*.asf|*.TS|*.ts|*.MTS|*.mts|",
         "Mp4", 14},
        {"a type outside the list comes first, then all 14", "/v/phone.3gp", "*.3GP|*.3gp|" + all,
         "3gp", 15},
        {"no extension: every file first, no default", "/v.d/clip", "*|*|" + all, "", 15},
    };
    for (const auto& c : cases) {
        const auto t = save_types(c.source);
        EXPECT_EQ(t.filter, c.filter) << c.shows;
        EXPECT_EQ(t.default_ext, c.default_ext) << c.shows;
        EXPECT_EQ(filter_pairs(t.filter).size(), c.types) << c.shows;
    }
}

TEST(DefaultTarget, KeepsTheSourcesExtension)
{
    struct Case
    {
        const char* source;
        const char* folder;
        const char* where; // the target's folder, joined by the system's separator
        const char* name;
    } cases[] = {
        {"/v/clip.mp4", "", "/v", "clip-steady.mp4"},
        {"/v/clip.MOV", "/out", "/out", "clip-steady.MOV"},
        {"clip.mkv", "", "", "clip-steady.mkv"},
        {"/v/my trip.2024.mp4", "", "/v", "my trip.2024-steady.mp4"},
        {"/v/noextension", "", "/v", "noextension-steady"},
    };
    // The expected path is joined with the platform's preferred separator, so the same table holds
    // whether that is '/' or '\\'. An empty folder means the name stands alone. "my trip.2024.mp4"
    // shows that only the last extension is split off before "-steady" is inserted.
    const auto separator = static_cast<char>(fs::path::preferred_separator);
    for (const auto& c : cases) {
        const std::string where = c.where;
        EXPECT_EQ(default_target(c.source, c.folder),
                  where.empty() ? std::string(c.name) : where + separator + c.name)
            << c.source;
    }
}

TEST(SameFile, KnowsTheSourceByAnyOfItsNames)
{
    // Only root() is used here, as a scratch folder for the files below.
    test::FakeConverter folder(false);
    const fs::path root = folder.root();
    fs::create_directories(root / "v/sub");
    const fs::path source = root / "v/clip.mp4";
    test::write_file(source, "video");
    test::write_file(root / "v/copy.mp4", "video");
    // The symbolic link, the hard link and the copy all hold "video". Only the copy is a different
    // file, so same_file must compare identity, not content.
    fs::create_symlink(source, root / "v/link.mp4");
    fs::create_hard_link(source, root / "v/hard.mp4");
    struct Case
    {
        const char* shows;
        std::string target;
        bool same;
    };
    const Case cases[] = {
        {"the same text", source.string(), true},
        {"a symbolic link to it", (root / "v/link.mp4").string(), true},
        {"a hard link to it", (root / "v/hard.mp4").string(), true},
        {"a path with relative parts", (root / "v/sub/../clip.mp4").string(), true},
        {"a copy with the same content", (root / "v/copy.mp4").string(), false},
        {"a file that does not exist", (root / "v/new.mp4").string(), false},
    };
    // The candidate target is passed first and the source second.
    for (const auto& c : cases)
        EXPECT_EQ(same_file(c.target, source.string()), c.same) << c.shows;
}

TEST(TemporaryOutput, KeepsTheExtensionAndOnlyARenameReachesTheTarget)
{
    test::FakeConverter folder(false);
    const fs::path target = folder.root() / "out.Mp4";
    test::write_file(target, "old");
    std::string reason;
    std::string first_path;
    {
        // Two outputs for the same target must get different temporary paths in the target's own
        // folder. The extension keeps its case, ".Mp4".
        TemporaryOutput first(target.string());
        TemporaryOutput second(target.string());
        ASSERT_TRUE(first.create(reason)) << reason;
        ASSERT_TRUE(second.create(reason)) << reason;
        first_path = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(fs::path(first.path()).parent_path(), folder.root());
        EXPECT_EQ(fs::path(first.path()).extension(), ".Mp4");
        EXPECT_TRUE(is_temporary_output_name(fs::path(first.path()).filename().string()));
        test::write_file(first.path(), "new");
        // Until the commit, the old target content stays untouched.
        EXPECT_EQ(test::read_file(target), "old");
        ASSERT_TRUE(first.commit(reason)) << reason;
        EXPECT_EQ(test::read_file(target), "new");
    }
    // Once both objects are out of scope, the committed temporary has been renamed away and the
    // uncommitted one deleted.
    EXPECT_FALSE(fs::exists(first_path));
    std::vector<fs::path> left;
    // The entries bin, lib and run are skipped because this test did not make them; only the
    // target may remain.
    for (const auto& e : fs::directory_iterator(folder.root()))
        if (e.path().filename() != "bin" && e.path().filename() != "lib" &&
            e.path().filename() != "run")
            left.push_back(e.path());
    EXPECT_EQ(left, std::vector<fs::path>{target}) << "the uncommitted one is removed";

    // Creation fails when the target's folder does not exist. The reason is that folder's path, a
    // trailing "/", and then the system's words for a missing folder.
    TemporaryOutput nowhere((folder.root() / "missing/out.mp4").string());
    EXPECT_FALSE(nowhere.create(reason));
    EXPECT_EQ(reason, (folder.root() / "missing").string() + "/: " + test::no_such_folder_words());
}

} // namespace
} // namespace calm
