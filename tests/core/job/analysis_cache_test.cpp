/*
 * Checks the cache of finished analyses. A key is built from the source file's identity and times,
 * the detection settings as written, the filter chain, the resolved converter and the chosen
 * video. keep copies a transforms file in under that key with its frame count, and fetch copies it
 * out to a destination and returns that count. The fixture gives each test a fresh root and writes
 * every transforms file to the same made.trf. It lists the cache folder by name ending, and it
 * clears the destination before each fetch so a miss can be seen to leave nothing.
 */
#include "core/job/analysis_cache.h"
#include "core/job/time_left.h"

#include "test_system.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <vector>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Every part is set, and set apart from its neighbours, so each case below changes exactly one
// part of this key.
AnalysisKey sample_key()
{
    AnalysisKey key;
    key.source = {2049, 131077, 52428800, 1765400000, 123456789};
    key.shakiness = "5";
    key.accuracy = "15";
    key.stepsize = "6";
    key.mincontrast = "0.3";
    key.filters = "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:"
                  "result=calm.trf";
    key.converter = {"/usr/bin/ffmpeg", 1700000000, 5};
    return key;
}

// The frame count a kept analysis is filed with.
constexpr long long frames = 250;

// Only the inode differs, so each n is an entry of its own in the eviction tests.
AnalysisKey key_named(int n)
{
    AnalysisKey key = sample_key();
    key.source.inode = 1000 + static_cast<std::uint64_t>(n);
    return key;
}

class AnalysisCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The job folder is made because the destination lies inside it.
        root_ = test::make_test_root();
        fs::create_directories(root_ / "job");
    }
    void TearDown() override
    {
        // The error_code form keeps a failed removal from throwing during teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string cache_folder() const { return (root_ / "cache").string(); }
    std::string destination() const { return (root_ / "job/calm.trf").string(); }

    // A transforms file as the analysis leaves it.
    std::string transforms(const std::string& content) const
    {
        // Each call overwrites the same file; later checks that still find earlier contents show
        // that keep takes a copy of its own.
        const fs::path path = root_ / "made.trf";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // An empty ending matches every name. A missing cache folder gives an empty list, as the
    // error_code form ends the iteration instead of throwing.
    std::vector<std::string> names_in_cache(const std::string& ending = {}) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root_ / "cache", ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        return names;
    }
    fs::path only(const std::string& ending) const
    {
        // When nothing matches, the expectation fails and a path that does not exist is returned,
        // so the caller goes on without reading an empty list.
        const auto names = names_in_cache(ending);
        EXPECT_EQ(names.size(), 1u) << ending;
        return root_ / "cache" / (names.empty() ? std::string("none") : names.front());
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Fetches into a fresh destination; the content found, or nothing.
    std::optional<std::string> fetched(AnalysisCache& cache, const AnalysisKey& key) const
    {
        // Removing first means a file left by an earlier fetch cannot pass for a hit.
        std::error_code ec;
        fs::remove(destination(), ec);
        if (!cache.fetch(key, destination())) {
            EXPECT_FALSE(fs::exists(destination())) << "a miss leaves nothing behind";
            return std::nullopt;
        }
        return read(destination());
    }

    fs::path root_;
};

TEST_F(AnalysisCacheTest, EveryPartOfTheKeyCounts)
{
    AnalysisCache cache(cache_folder());
    const std::string trf = "VID.STAB 1\nFrame 1 (List 0 [])\n";
    // One entry is kept under the unchanged key, and every changed key below must miss it.
    cache.keep(sample_key(), transforms(trf), frames);

    struct Case
    {
        const char* change;
        std::function<void(AnalysisKey&)> make;
    };
    // Values are compared as written: "5 " and "0.30" differ from "5" and "0.3" though they read
    // as the same number.
    const Case cases[] = {
        {"source device", [](AnalysisKey& k) { k.source.device += 1; }},
        {"source inode", [](AnalysisKey& k) { k.source.inode += 1; }},
        {"source size", [](AnalysisKey& k) { k.source.size -= 1; }},
        {"source time, seconds", [](AnalysisKey& k) { k.source.mtime_seconds += 1; }},
        {"source time, nanoseconds", [](AnalysisKey& k) { k.source.mtime_nanoseconds += 1; }},
        {"shakiness", [](AnalysisKey& k) { k.shakiness = "6"; }},
        {"shakiness with a blank", [](AnalysisKey& k) { k.shakiness = "5 "; }},
        {"accuracy", [](AnalysisKey& k) { k.accuracy = "9"; }},
        {"stepsize", [](AnalysisKey& k) { k.stepsize = "4"; }},
        {"mincontrast", [](AnalysisKey& k) { k.mincontrast = "0.30"; }},
        {"a digit moved from one part to the next",
         [](AnalysisKey& k) {
             // Each value is written with its length. So 51 then 5 gives shakiness=2:51 and
             // accuracy=1:5, against shakiness=1:5 and accuracy=2:15 for the original, where the
             // bare digits would join the same.
             k.shakiness = "51";
             k.accuracy = "5";
         }},
        {"filter chain",
         [](AnalysisKey& k) { k.filters = "crop=trunc(iw/2)*2:trunc(ih/2)*2," + k.filters; }},
        {"converter path", [](AnalysisKey& k) { k.converter.resolved_path = "/opt/ffmpeg"; }},
        {"converter time, seconds", [](AnalysisKey& k) { k.converter.mtime_seconds += 1; }},
        {"converter time, nanoseconds", [](AnalysisKey& k) { k.converter.mtime_nanoseconds += 1; }},
        {"the video chosen among several", [](AnalysisKey& k) { k.stream = " -map 0:0"; }},
    };
    for (const auto& c : cases) {
        AnalysisKey key = sample_key();
        c.make(key);
        // Both the key text and the lookup must see the change.
        EXPECT_NE(key_text(key), key_text(sample_key())) << c.change;
        EXPECT_FALSE(fetched(cache, key)) << c.change;
    }
    EXPECT_EQ(fetched(cache, sample_key()), trf) << "nothing changed";
    // The second fetch shows that a hit does not use up the entry.
    EXPECT_EQ(fetched(cache, sample_key()), trf) << "a hit leaves the entry in place";
}

// A clip with several videos is analysed for the one steadied; a key made
// before the choice was part of it stays good for a clip with one video.
TEST_F(AnalysisCacheTest, TheVideoChosenIsPartOfTheKeyOnlyWhenThereIsAChoice)
{
    // There is one line per part. Texts carry their length before a colon, and times are seconds
    // with nine digits of nanoseconds, so 5 ns reads .000000005. An empty stream adds no line.
    EXPECT_EQ(key_text(sample_key()),
              "source.device=2049\nsource.inode=131077\nsource.size=52428800\n"
              "source.mtime=1765400000.123456789\nshakiness=1:5\naccuracy=2:15\nstepsize=1:6\n"
              "mincontrast=3:0.3\nfilters=80:vidstabdetect=shakiness=5:accuracy=15:stepsize=6:"
              "mincontrast=0.3:result=calm.trf\nconverter=15:/usr/bin/ffmpeg\n"
              "converter.mtime=1700000000.000000005\n");
    AnalysisCache cache(cache_folder());
    AnalysisKey first = sample_key();
    first.stream = " -map 0:0";
    AnalysisKey second = sample_key();
    second.stream = " -map 0:1";
    cache.keep(first, transforms("first video"), frames);
    // A different stream and no stream both miss the entry kept with one.
    EXPECT_FALSE(fetched(cache, second));
    EXPECT_FALSE(fetched(cache, sample_key()));
    EXPECT_EQ(fetched(cache, first), "first video");

    std::ofstream(root_ / "clip.mp4") << "video";
    std::ofstream(root_ / "ffmpeg") << "#!";
    // The stream text is carried into the key as given.
    const auto key = analysis_key((root_ / "clip.mp4").string(), Parameters{}, "vidstabdetect=x",
                                  (root_ / "ffmpeg").string(), " -map 0:1");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->stream, " -map 0:1");
}

TEST_F(AnalysisCacheTest, KeyFromTheRealFiles)
{
    std::ofstream(root_ / "clip.mp4") << "video";
    std::ofstream(root_ / "ffmpeg") << "#!";
    // The converter is named through a link; the key holds the path the link resolves to.
    fs::create_symlink(root_ / "ffmpeg", root_ / "client.exe");
    const Parameters parameters;
    const auto key = analysis_key((root_ / "clip.mp4").string(), parameters, "vidstabdetect=x",
                                  (root_ / "client.exe").string());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->converter.resolved_path, fs::canonical(root_ / "ffmpeg").string());
    EXPECT_EQ(key->shakiness, "5");
    EXPECT_EQ(key->mincontrast, "0.3");
    // The source size is the clip's byte count, five for "video".
    EXPECT_EQ(key->source.size, 5);

    AnalysisCache cache(cache_folder());
    cache.keep(*key, transforms("kept"), frames);
    // The clip is edited: its time moves on, the kept transforms no longer fit.
    fs::last_write_time(root_ / "clip.mp4",
                        fs::last_write_time(root_ / "clip.mp4") + std::chrono::seconds(1));
    // The same files and settings with only the newer time give a key that misses, while the old
    // key still hits.
    const auto edited = analysis_key((root_ / "clip.mp4").string(), parameters, "vidstabdetect=x",
                                     (root_ / "client.exe").string());
    ASSERT_TRUE(edited);
    EXPECT_FALSE(fetched(cache, *edited));
    EXPECT_EQ(fetched(cache, *key), "kept");

    // A missing source or a missing converter gives no key at all.
    EXPECT_FALSE(analysis_key((root_ / "gone.mp4").string(), parameters, "",
                              (root_ / "client.exe").string()));
    EXPECT_FALSE(analysis_key((root_ / "clip.mp4").string(), parameters, "",
                              (root_ / "no-converter").string()));
}

TEST_F(AnalysisCacheTest, AnotherKeyUnderTheSameNameIsAMissNotItsTransforms)
{
    // Two keys whose hashes meet: the second's key file holds the first's text.
    AnalysisCache cache(cache_folder());
    // This keep only learns the name its key file takes; then every file in the folder is removed.
    cache.keep(key_named(2), transforms("second"), frames);
    const fs::path second_key_file = only(".key");
    for (const auto& name : names_in_cache())
        fs::remove(root_ / "cache" / name);
    cache.keep(key_named(1), transforms("first"), frames);
    // A lookup of 2 reads key text that is not its own, and must miss without removing that file.
    fs::rename(only(".key"), second_key_file);

    EXPECT_FALSE(fetched(cache, key_named(2)));
    EXPECT_TRUE(fs::exists(second_key_file)) << "a sound entry of another key is left alone";
}

TEST_F(AnalysisCacheTest, DamagedEntryIsAMissAndIsDropped)
{
    // At 5000 bytes, truncating to 4999 and appending one byte each break the recorded size by
    // one.
    const std::string trf(5000, 't');
    struct Case
    {
        const char* damage;
        std::function<void(const fs::path& key_file, const fs::path& data)> make;
    };
    const Case cases[] = {
        {"kept file missing", [](const fs::path&, const fs::path& data) { fs::remove(data); }},
        {"kept file truncated",
         [](const fs::path&, const fs::path& data) { fs::resize_file(data, 4999); }},
        {"kept file emptied",
         [](const fs::path&, const fs::path& data) { fs::resize_file(data, 0); }},
        {"kept file longer than recorded",
         [](const fs::path&, const fs::path& data) { std::ofstream(data, std::ios::app) << "x"; }},
        {"kept file cannot be read",
         [](const fs::path&, const fs::path& data) {
             // A folder in place of the kept file cannot be opened as a file.
             fs::remove(data);
             fs::create_directory(data);
         }},
        {"key file garbage",
         [](const fs::path& key_file, const fs::path&) {
             std::ofstream(key_file, std::ios::binary | std::ios::trunc) << "\x7f"
                                                                            "ELF garbage";
         }},
        {"key file empty",
         [](const fs::path& key_file, const fs::path&) { fs::resize_file(key_file, 0); }},
        {"key file cut in its size line",
         [](const fs::path& key_file, const fs::path&) {
             // Keeps the text up to and including the first digit after "size ", so "size 5000"
             // becomes "size 5" with nothing after it.
             const std::string text = read(key_file);
             std::ofstream(key_file, std::ios::binary | std::ios::trunc)
                 << text.substr(0, text.find("size ") + 6);
         }},
        {"key file names a file outside the cache",
         [](const fs::path& key_file, const fs::path&) {
             std::string text = read(key_file);
             // The value after "data " is replaced, up to the line's end, by a relative path that
             // leads out of the cache folder.
             const auto at = text.find("data ") + 5;
             text.replace(at, text.find('\n', at) - at, "../../etc/passwd");
             std::ofstream(key_file, std::ios::binary | std::ios::trunc) << text;
         }},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Each case starts from an empty cache.
        fs::remove_all(root_ / "cache", ec);
        AnalysisCache cache(cache_folder());
        cache.keep(sample_key(), transforms(trf), frames);
        c.make(only(".key"), only(".trf"));

        EXPECT_FALSE(fetched(cache, sample_key())) << c.damage;
        // The failed fetch removes the damaged entry instead of only passing it by.
        EXPECT_TRUE(names_in_cache(".key").empty()) << c.damage << ": dropped";

        // After the drop, the same key can be kept and found again.
        cache.keep(sample_key(), transforms(trf), frames);
        EXPECT_EQ(fetched(cache, sample_key()), trf) << c.damage << ": kept again after";
    }
}

TEST_F(AnalysisCacheTest, FetchReplacesAStaleFileAtTheDestination)
{
    AnalysisCache cache(cache_folder());
    cache.keep(sample_key(), transforms("fresh"), frames);
    std::ofstream(destination()) << "stale and longer";
    // The stale file is longer than the new content, so reading back exactly "fresh" shows that
    // none of its tail remains.
    ASSERT_TRUE(cache.fetch(sample_key(), destination()));
    EXPECT_EQ(read(destination()), "fresh");
    // The destination is the job's own: removing it leaves the cache whole.
    fs::remove(destination());
    EXPECT_EQ(fetched(cache, sample_key()), "fresh");
}

TEST_F(AnalysisCacheTest, AKeptAnalysisKnowsTheClipsFramesAndGoesWhenForgotten)
{
    AnalysisCache cache(cache_folder());
    cache.keep(key_named(1), transforms("one"), 92);
    // A frame count of zero is refused.
    cache.keep(key_named(2), transforms("two"), 0);
    // fetch returns the frame count the entry was kept with.
    EXPECT_EQ(cache.fetch(key_named(1), destination()), 92);
    EXPECT_FALSE(fetched(cache, key_named(2))) << "an analysis not counted is not kept";

    // Forgetting a key that was never kept changes nothing.
    cache.forget(key_named(3));
    EXPECT_EQ(fetched(cache, key_named(1)), "one") << "forgetting another key leaves it";
    cache.forget(key_named(1));
    EXPECT_FALSE(fetched(cache, key_named(1)));
    EXPECT_TRUE(names_in_cache(".key").empty());
    // Forgetting removes both the key file and the kept file.
    EXPECT_TRUE(names_in_cache(".trf").empty());

    // An entry kept before frames were counted was never checked: a miss, dropped.
    cache.keep(key_named(1), transforms("one"), 92);
    const fs::path key_file = only(".key");
    std::string text = read(key_file);
    // Taking the frames line out makes the key file look like one written before frames were
    // recorded.
    text.erase(text.find("frames "), std::string("frames 92\n").size());
    std::ofstream(key_file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_FALSE(fetched(cache, key_named(1)));
    EXPECT_TRUE(names_in_cache(".key").empty());
}

TEST_F(AnalysisCacheTest, EvictsByCountLeastRecentlyUsedFirst)
{
    // Room for three entries by count; the byte limit stays at its default.
    AnalysisCache cache(cache_folder(), AnalysisCache::default_max_bytes, 3);
    for (int n = 1; n <= 3; ++n)
        cache.keep(key_named(n), transforms("entry " + std::to_string(n)), frames);
    // Using 1 moves it after 3 in the order of use, so 2 is the oldest when 4 comes in.
    EXPECT_TRUE(fetched(cache, key_named(1))) << "a use makes 1 the most recent";
    cache.keep(key_named(4), transforms("entry 4"), frames);

    EXPECT_EQ(names_in_cache(".key").size(), 3u);
    EXPECT_EQ(names_in_cache(".trf").size(), 3u) << "no kept file outlives its key";
    EXPECT_FALSE(fetched(cache, key_named(2))) << "least recently used";
    EXPECT_EQ(fetched(cache, key_named(1)), "entry 1");
    EXPECT_EQ(fetched(cache, key_named(3)), "entry 3");
    EXPECT_EQ(fetched(cache, key_named(4)), "entry 4");
}

TEST_F(AnalysisCacheTest, EvictsByBytesLeastRecentlyUsedFirst)
{
    // Room for two files of 10000 bytes with their key files, not three.
    AnalysisCache cache(cache_folder(), 25000, 200);
    const std::string trf(10000, 'x');
    cache.keep(key_named(1), transforms(trf), frames);
    cache.keep(key_named(2), transforms(trf), frames);
    EXPECT_TRUE(fetched(cache, key_named(1)));
    // Keeping 3 must push out 2, the least recently used since 1 was just fetched.
    cache.keep(key_named(3), transforms(trf), frames);
    EXPECT_FALSE(fetched(cache, key_named(2)));
    EXPECT_TRUE(fetched(cache, key_named(1)));
    EXPECT_TRUE(fetched(cache, key_named(3)));

    // A file larger than the whole cache is not kept and pushes nothing out.
    cache.keep(key_named(4), transforms(std::string(30000, 'y')), frames);
    // The 30000 bytes are over the limit of 25000 on their own.
    EXPECT_FALSE(fetched(cache, key_named(4)));
    EXPECT_TRUE(fetched(cache, key_named(1)));
    EXPECT_TRUE(fetched(cache, key_named(3)));
}

TEST_F(AnalysisCacheTest, KeepingAKeyAgainReplacesItsEntry)
{
    AnalysisCache cache(cache_folder());
    cache.keep(sample_key(), transforms("old"), frames);
    // The second keep of the same key replaces the first's content.
    cache.keep(sample_key(), transforms("new"), frames);
    EXPECT_EQ(fetched(cache, sample_key()), "new");
    EXPECT_EQ(names_in_cache(".trf").size(), 1u) << "the old file is not left behind";
}

TEST_F(AnalysisCacheTest, OnlyFinishedEntriesAreEverFound)
{
    AnalysisCache cache(cache_folder());
    cache.keep(sample_key(), transforms("whole"), frames);
    // names_in_cache matches by ending, so each name is also checked below for a ".tmp-" start.
    EXPECT_TRUE(names_in_cache(".tmp-").empty());
    // rfind from position 0 can match only at the start, so 0 means the name begins with ".tmp-".
    for (const auto& name : names_in_cache())
        EXPECT_NE(name.rfind(".tmp-", 0), 0u) << name << ": no temporary is left behind";

    // A key file still under its temporary name is not looked at.
    fs::rename(only(".key"), root_ / "cache" / ".tmp-0123456789abcdef");
    EXPECT_FALSE(fetched(cache, sample_key()));
}

TEST_F(AnalysisCacheTest, LeftoversOfAnInterruptedKeepGoOnceTheyAreOld)
{
    AnalysisCache cache(cache_folder());
    cache.keep(key_named(1), transforms("one"), frames);
    // Writes a file and sets its modification time back by age; an age of zero means written just
    // now.
    const auto plant = [&](const std::string& name, std::chrono::minutes age) {
        const fs::path path = root_ / "cache" / name;
        std::ofstream(path) << "partial";
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    };
    plant(".tmp-00000000000000aa", std::chrono::minutes(60));
    // A kept-file name with no key file beside it.
    plant("00000000000000bb-00000000000000cc.trf", std::chrono::minutes(60));
    plant(".tmp-00000000000000dd", std::chrono::minutes(0));
    plant("00000000000000ee-00000000000000ff.trf", std::chrono::minutes(0));
    plant("notes.txt", std::chrono::minutes(60));
    // Keeping another entry is what sweeps the folder, and 1's own files must survive the sweep.
    cache.keep(key_named(2), transforms("two"), frames);

    const auto names = names_in_cache();
    const auto has = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_FALSE(has(".tmp-00000000000000aa"));
    // The old temporary and the old kept file without a key both go, while the fresh ones and the
    // foreign name stay.
    EXPECT_FALSE(has("00000000000000bb-00000000000000cc.trf"));
    EXPECT_TRUE(has(".tmp-00000000000000dd")) << "may be another copy's keep under way";
    EXPECT_TRUE(has("00000000000000ee-00000000000000ff.trf"));
    EXPECT_TRUE(has("notes.txt")) << "not the cache's own";
    EXPECT_EQ(fetched(cache, key_named(1)), "one");
    EXPECT_EQ(fetched(cache, key_named(2)), "two");
}

TEST_F(AnalysisCacheTest, KeepingThatFailsKeepsNothingAndNeverThrows)
{
    {
        AnalysisCache cache(cache_folder());
        // A missing file, a folder and an empty file are each refused without throwing, and they
        // leave no key file or temporary.
        EXPECT_NO_THROW(cache.keep(sample_key(), (root_ / "missing.trf").string(), frames));
        EXPECT_NO_THROW(cache.keep(sample_key(), (root_ / "job").string(), frames)) << "a folder";
        EXPECT_NO_THROW(cache.keep(sample_key(), transforms(""), frames)) << "an empty file";
        EXPECT_FALSE(fetched(cache, sample_key()));
        EXPECT_TRUE(names_in_cache(".key").empty());
        EXPECT_TRUE(names_in_cache(".tmp-").empty());
    }
    {
        // Where the folder should be stands a file: nothing can be written.
        std::ofstream(root_ / "blocked") << "x";
        // The folder path names an ordinary file, so no folder can be made there.
        AnalysisCache cache((root_ / "blocked").string());
        EXPECT_NO_THROW(cache.keep(sample_key(), transforms("t"), frames));
        EXPECT_FALSE(cache.fetch(sample_key(), destination()));
        EXPECT_NO_THROW(cache.record_transform_cost(2));
        // With no stored cost to read, the default is returned.
        EXPECT_EQ(cache.transform_cost(), default_transform_cost);
    }
    {
        // An empty folder name turns the cache off: keep stores nothing and fetch misses.
        AnalysisCache off("");
        off.keep(sample_key(), transforms("t"), frames);
        EXPECT_FALSE(off.fetch(sample_key(), destination()));
    }
}

TEST_F(AnalysisCacheTest, FolderItMakesIsTheUsersOwn)
{
    AnalysisCache cache((root_ / "deep/cache").string());
    cache.keep(sample_key(), transforms("t"), frames);
    ASSERT_TRUE(fs::is_directory(root_ / "deep/cache"));
    // Masking with perms::all leaves only the permission bits. These must be the owner's read,
    // write and execute, with nothing for group or others.
    EXPECT_EQ(fs::status(root_ / "deep/cache").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST_F(AnalysisCacheTest, TransformCostIsKeptBesideTheEntries)
{
    AnalysisCache cache(cache_folder());
    EXPECT_EQ(cache.transform_cost(), default_transform_cost) << "nothing measured yet";
    cache.record_transform_cost(2.5);
    // A new cache on the same folder reads the recorded value, so the value lives in a file there.
    EXPECT_EQ(AnalysisCache(cache_folder()).transform_cost(), 2.5) << "read by the next run";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative, NaN, infinite and 1e6 are all ignored, leaving 2.5.
    for (const double nonsense : {0.0, -1.0, nan, std::numeric_limits<double>::infinity(), 1e6}) {
        cache.record_transform_cost(nonsense);
        EXPECT_EQ(cache.transform_cost(), 2.5) << nonsense << " is not recorded";
    }
    cache.record_transform_cost(0.75);
    EXPECT_EQ(cache.transform_cost(), 0.75) << "the last job's ratio, not an average";
    EXPECT_TRUE(names_in_cache(".tmp-").empty());

    struct Case
    {
        const char* text;
        double cost;
    };
    const double none = default_transform_cost;
    // Surrounding blanks and a line end are accepted, and 1e1 reads as 10. A comma, trailing text,
    // a second number, 1e9 and the values refused on recording all give the default.
    const Case cases[] = {
        {"4.25\n", 4.25}, {"  1.5  \r\n", 1.5}, {"", none},   {"abc", none},   {"2.5x", none},
        {"2,5", none},    {"0", none},          {"-3", none}, {"nan", none},   {"inf", none},
        {"1e9", none},    {"\n", none},         {"1e1", 10},  {"2.5 3", none},
    };
    for (const auto& c : cases) {
        // The file is rewritten under the same cache object and each call sees the new value, so
        // the cost is read from the file on every call.
        std::ofstream(root_ / "cache/transform-cost", std::ios::trunc) << c.text;
        EXPECT_EQ(cache.transform_cost(), c.cost) << '"' << c.text << '"';
    }
    // The ratio is not an entry: eviction leaves it.
    AnalysisCache tiny(cache_folder(), AnalysisCache::default_max_bytes, 1);
    // With a count of one, keeping 2 pushes out 1, yet the cost file stays.
    tiny.record_transform_cost(2);
    tiny.keep(key_named(1), transforms("a"), frames);
    tiny.keep(key_named(2), transforms("b"), frames);
    EXPECT_EQ(tiny.transform_cost(), 2);
}

} // namespace
} // namespace calm
