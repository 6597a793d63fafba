// The kept analyses' order of use across runs of the program: each run is
// a process of its own, as each start of Calmora is.

#include "core/job/analysis_cache.h"
#include "test_system.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Keys differ only in the second value of the source, 1000 + n, so each n names its own entry
// while the filters and converter stay the same.
AnalysisKey key_named(int n)
{
    AnalysisKey key;
    key.source = {2049, 1000 + static_cast<std::uint64_t>(n), 52428800, 1765400000, 0};
    key.filters = "vidstabdetect=result=calm.trf";
    key.converter = {"/usr/bin/ffmpeg", 1700000000, 5};
    return key;
}

// Runs work in a process of its own; whether it ended well.
bool in_a_run_of_its_own(const std::function<bool()>& work)
{
    // The child ends through _exit, so exit handlers and the framework's wind-down run only in the
    // parent. A child killed by a signal fails the check, as a nonzero status does.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AnalysisCacheRuns, TheLeastRecentlyUsedGoesFirstAcrossRuns)
{
    const fs::path root = test::make_test_root();
    const std::string folder = (root / "cache").string();
    const std::string trf = (root / "made.trf").string();
    const std::string destination = (root / "calm.trf").string();
    std::ofstream(trf) << "VID.STAB 1\nFrame 1 (List 0 [])\n";
    // Room for two entries, so keeping a third in the second run must push one out.
    constexpr std::size_t most = 2;

    // Kept in the order 1, 2, then 1 is used, which leaves 2 the least recently used though it was
    // kept later.
    ASSERT_TRUE(in_a_run_of_its_own([&] {
        AnalysisCache cache(folder, AnalysisCache::default_max_bytes, most);
        cache.keep(key_named(1), trf, 1);
        cache.keep(key_named(2), trf, 1);
        return cache.fetch(key_named(1), destination).has_value();
    }));
    // The order of use must outlive the first process for 2, not 1, to be the entry pushed out.
    ASSERT_TRUE(in_a_run_of_its_own([&] {
        AnalysisCache cache(folder, AnalysisCache::default_max_bytes, most);
        cache.keep(key_named(3), trf, 1);
        return true;
    }));
    // Each look is a process of its own as well.
    auto kept = [&](int n) {
        return in_a_run_of_its_own([&] {
            return AnalysisCache(folder, AnalysisCache::default_max_bytes, most)
                .fetch(key_named(n), destination)
                .has_value();
        });
    };
    EXPECT_FALSE(kept(2)) << "kept before 1 was used again, and not used since";
    EXPECT_TRUE(kept(1)) << "used in the first run after 2 was kept";
    EXPECT_TRUE(kept(3)) << "kept last";
    fs::remove_all(root);
}

} // namespace
} // namespace calm
