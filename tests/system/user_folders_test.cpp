/*
 * Tests the POSIX helpers for where the program keeps its files and for telling processes apart.
 * user_folders_from is driven by a lookup lambda over a map, so the real environment is never
 * read. PrivateFolder and own_private_folders run against real folders under the fake converter's
 * runtime folder. start_time_from_stat parses stat lines, and still_runs is checked against this
 * process and a forked child that has been reaped.
 */
#include "system/private_folder.h"
#include "system/running_process.h"
#include "system/user_folders.h"

#include "fake_converter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

TEST(UserFolders, FollowTheXdgVariablesWithTheirFallbacks)
{
    // Each case gives a label, the variables the lookup sees, and the four folders expected, each
    // ending in '/'. The runtime folder falls back from XDG_RUNTIME_DIR to TMPDIR to /tmp.
    const struct
    {
        const char* shows;
        std::map<std::string, std::string> variables;
        // A trailing slash is not doubled: XDG_CACHE_HOME "/cache/" gives a cache folder directly
        // under /cache/.
        UserFolders gives;
    } cases[] = {
        {"nothing set: the home folder's and /tmp",
         {},
         {"/home/pw/.config/calmora/", "/home/pw/.cache/calmora/", "/tmp/", "/home/pw/"}},
        {"HOME",
         {{"HOME", "/home/ann"}},
         {"/home/ann/.config/calmora/", "/home/ann/.cache/calmora/", "/tmp/", "/home/ann/"}},
        {"every variable",
         {{"HOME", "/home/ann"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_CACHE_HOME", "/cache/"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"},
          {"TMPDIR", "/var/tmp"}},
         {"/cfg/calmora/", "/cache/calmora/", "/run/user/1000/", "/home/ann/"}},
        {"no runtime folder: TMPDIR",
         {{"HOME", "/h"}, {"TMPDIR", "/var/tmp"}},
         {"/h/.config/calmora/", "/h/.cache/calmora/", "/var/tmp/", "/h/"}},
        {"empty and relative values count as unset",
         {{"HOME", "/h"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_CACHE_HOME", "cache"},
          {"XDG_RUNTIME_DIR", "run"},
          {"TMPDIR", ""}},
         {"/h/.config/calmora/", "/h/.cache/calmora/", "/tmp/", "/h/"}},
        {"a relative HOME",
         {{"HOME", "h"}},
         {"/home/pw/.config/calmora/", "/home/pw/.cache/calmora/", "/tmp/", "/home/pw/"}},
    };
    for (const auto& c : cases) {
        // The lambda returns nullptr for a name not in the map, which stands for an unset
        // variable. The second argument is the home used when HOME is unset or relative, as the
        // last case shows.
        const auto folders = user_folders_from(
            [&](const char* name) {
                const auto it = c.variables.find(name);
                return it == c.variables.end() ? nullptr : it->second.c_str();
            },
            "/home/pw");
        EXPECT_EQ(folders.config, c.gives.config) << c.shows;
        EXPECT_EQ(folders.cache, c.gives.cache) << c.shows;
        EXPECT_EQ(folders.runtime, c.gives.runtime) << c.shows;
        EXPECT_EQ(folders.home, c.gives.home) << c.shows;
    }
}

// Two folders from the same base and prefix must get distinct names, each with mode owner_all and
// no group or other bits.
TEST(PrivateFolder, IsOnlyTheUsersAndGoesWithWhatItHolds)
{
    test::FakeConverter fake(false);
    const std::string base = fake.env.runtime_folder;
    std::string reason;
    std::string path;
    {
        PrivateFolder a;
        PrivateFolder b;
        ASSERT_TRUE(a.create(base, "calmora-x-", reason)) << reason;
        ASSERT_TRUE(b.create(base, "calmora-x-", reason)) << reason;
        EXPECT_NE(a.path(), b.path());
        path = a.path();
        EXPECT_EQ(path.rfind(base + "calmora-x-", 0), 0u);
        EXPECT_EQ(path.back(), '/');
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(path + "inner");
        test::write_file(path + "inner/file", "x");
        // After the move the source no longer reports a folder, so the folder's removal passes to
        // moved.
        PrivateFolder moved = std::move(a);
        EXPECT_FALSE(a.created());
        EXPECT_EQ(moved.path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
    // An empty runtime folder shows that b's folder went too.
    EXPECT_TRUE(fake.runtime_entries().empty());

    PrivateFolder nowhere;
    // The base does not exist, so create returns false and reason names the base followed by the
    // system's error text.
    EXPECT_FALSE(nowhere.create(base + "missing/", "calmora-x-", reason));
    EXPECT_EQ(reason,
              "Cannot make a private folder in " + base + "missing/: No such file or directory");
}

// Only real directories whose names start with the prefix are listed, each with a trailing '/'. A
// folder with another prefix, a symbolic link to a folder and a plain file with the prefix are all
// left out.
TEST(PrivateFolder, OwnFoldersAreRealFoldersWithThePrefix)
{
    test::FakeConverter fake(false);
    const fs::path base = fake.env.runtime_folder;
    fs::create_directories(base / "calmora-job-aaaaaa");
    fs::create_directories(base / "other-job-bbbbbb");
    fs::create_directories(fake.root() / "elsewhere");
    fs::create_directory_symlink(fake.root() / "elsewhere", base / "calmora-job-link");
    test::write_file(base / "calmora-job-file", "x");
    EXPECT_EQ(own_private_folders(fake.env.runtime_folder, "calmora-"),
              std::vector<std::string>{(base / "calmora-job-aaaaaa").string() + "/"});

    // Removing a link in a folder's place leaves what it leads to.
    test::write_file(fake.root() / "elsewhere/keep", "x");
    // The link is removed as a link, so its target and the file inside the target stay.
    remove_private_folder((base / "calmora-job-link").string() + "/");
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "calmora-job-link")));
    EXPECT_TRUE(fs::exists(fake.root() / "elsewhere/keep"));
}

// Field 22 holds the start time. Parentheses inside the command name, as in "(a (b) c)", must not
// shift the count, and a line too short or without ')' gives 0.
TEST(RunningProcess, StartTimeComesFromTheTwentySecondField)
{
    const struct
    {
        const char* line;
        unsigned long long gives;
    } cases[] = {
        {"4242 (calmora) S 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 81234567 1000 0",
         81234567},
        {"4242 (a (b) c) S 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 77 1000 0", 77},
        {"4242 (cut short) S 1 2 3", 0},
        {"no parenthesis at all", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start_time_from_stat(c.line), c.gives) << c.line;
}

// A process is named by its id together with its start time, so the same id with another start
// time, as after id reuse, does not count as running.
TEST(RunningProcess, TellsALiveProcessFromAnEndedOrAnotherOne)
{
    const ProcessIdentity me = this_process();
    EXPECT_EQ(me.id, ::getpid());
    EXPECT_GT(me.started, 0u);
    EXPECT_TRUE(still_runs(me));
    EXPECT_FALSE(still_runs({me.id, me.started + 1})) << "the same id, started at another time";

    // The child exits at once, and waitpid reaps it so its id no longer names a live process when
    // still_runs is asked.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(still_runs({child, me.started}));
    // Id 0 must not count as running.
    EXPECT_FALSE(still_runs({0, 0}));
}

} // namespace
} // namespace calm
