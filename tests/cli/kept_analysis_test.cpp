// The kept analyses across runs of `calmora --fix`, each run a program of
// its own as a user starts it, with Debian's converter.

#include "core/job/analysis_cache.h"
#include "run_program.h"
#include "sandbox.h"
#include "shaky_clip.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace calm {
namespace {

fs::path cache_folder(const Sandbox& box)
{
    return box.root / "cache" / "calmora";
}

// The kept entries' key files, by the inode of the clip each files.
std::map<unsigned long long, fs::path> entries_by_inode(const Sandbox& box)
{
    std::map<unsigned long long, fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache_folder(box), ec)) {
        if (e.path().extension() != ".key")
            continue;
        const std::string text = test::read_file(e.path());
        const auto at = text.find("source.inode=");
        if (at != std::string::npos)
            found[std::stoull(text.substr(at + 13))] = e.path();
    }
    return found;
}

unsigned long long inode_of(const fs::path& file)
{
    struct stat st
    {
    };
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string framemd5(const fs::path& video)
{
    return test::run_program(test::ffmpeg_path(), {"-v", "error", "-i", video.string(), "-map", "0",
                                                   "-f", "framemd5", "-"})
        .out;
}

test::ClipSpec small_clip()
{
    test::ClipSpec shape;
    shape.seconds = 2;
    return shape;
}

// Keep A and B, use A, keep C: with the cache full, B goes, however the
// runs' clocks started.
TEST(KeptAnalysis, TheLeastRecentlyUsedGoesFirstAcrossRuns)
{
    Sandbox box;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        ASSERT_TRUE(test::make_shaky_clip(box.clips() / name, small_clip()));
    const auto first = box.fix({"-j", "1", "a.mp4", "b.mp4"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(entries_by_inode(box).size(), 2u);

    // Entries of other clips, used after B, fill the cache: keeping C pushes
    // one entry out.
    const std::size_t fillers = AnalysisCache::default_max_entries - 2;
    for (std::size_t i = 0; i < fillers; ++i) {
        char hash[17], unique[17];
        std::snprintf(hash, sizeof hash, "%016zx", 0xf000 + i);
        std::snprintf(unique, sizeof unique, "%016zx", i);
        const std::string data = std::string(hash) + "-" + unique + ".trf";
        test::write_file(cache_folder(box) / data, "VID.STAB 1\nFrame 1 (List 0 [])\n");
        test::write_file(
            cache_folder(box) / (std::string(hash) + ".key"),
            "calmora analysis cache 1\ndata " + data +
                "\nsize 31\nframes 1\nsource.inode=" + std::to_string(1000000000000 + i) + "\n");
    }
    const auto second = box.fix({"--overwrite", "a.mp4"});
    ASSERT_EQ(second.status, 0) << second.err;
    const auto third = box.fix({"c.mp4"});
    ASSERT_EQ(third.status, 0) << third.err;

    const auto kept = entries_by_inode(box);
    EXPECT_EQ(kept.size(), AnalysisCache::default_max_entries);
    EXPECT_TRUE(kept.count(inode_of(box.clips() / "a.mp4"))) << "used in the second run";
    EXPECT_TRUE(kept.count(inode_of(box.clips() / "c.mp4"))) << "kept in the third";
    EXPECT_FALSE(kept.count(inode_of(box.clips() / "b.mp4"))) << "the least recently used";
}

// As a full disk leaves it: the analysis lost its end, and the cache
// recorded the size it had.
TEST(KeptAnalysis, AnAnalysisKeptCutOffIsRunAgainNotUsed)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    const auto first = box.fix({"a.mp4"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string whole_copy = framemd5(box.clips() / "a-steady.mp4");
    ASSERT_NE(whole_copy.find("\n0,"), std::string::npos);

    const auto entries = entries_by_inode(box);
    ASSERT_EQ(entries.size(), 1u);
    const fs::path key_file = entries.begin()->second;
    const std::string entry = test::read_file(key_file);
    const auto data_at = entry.find("data ") + 5;
    const fs::path data =
        cache_folder(box) / entry.substr(data_at, entry.find('\n', data_at) - data_at);
    std::string trf = test::read_file(data);
    // Into the middle of the line of a frame halfway through the clip.
    trf.resize(trf.find("Frame 25 ") + 20);
    test::write_file(data, trf);
    const auto size_at = entry.find("\nsize ") + 6;
    test::write_file(key_file, entry.substr(0, size_at) + std::to_string(trf.size()) +
                                   entry.substr(entry.find('\n', size_at)));

    const auto again = box.fix({"--overwrite", "a.mp4"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(framemd5(box.clips() / "a-steady.mp4"), whole_copy)
        << "the same copy as from the whole analysis";
    const auto now = entries_by_inode(box);
    ASSERT_EQ(now.size(), 1u);
    const std::string renewed = test::read_file(now.begin()->second);
    const auto renewed_at = renewed.find("data ") + 5;
    EXPECT_NE(renewed.substr(renewed_at, renewed.find('\n', renewed_at) - renewed_at),
              data.filename().string())
        << "the analysis ran again and was kept anew";
    EXPECT_FALSE(fs::exists(data));
}

} // namespace
} // namespace calm
