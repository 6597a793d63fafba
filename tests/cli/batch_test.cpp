// `calmora --fix` as users run it: the real program, started without a
// display, with Debian's converter and a home of its own.

#include "fake_converter.h"
#include "kept_sources.h"
#include "sandbox.h"
#include "shaky_clip.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Two seconds keeps each run short; the other shape fields keep their defaults.
test::ClipSpec small_clip()
{
    test::ClipSpec shape;
    shape.seconds = 2;
    return shape;
}

// Motion is measured on frames read at 320x240. The tests count a clip as steadied when this value
// falls below half the source's.
double motion(const fs::path& video)
{
    return test::mean_global_motion(test::read_frames(video, 320, 240));
}

// The converter's checksum of every decoded frame of every stream.
std::string framemd5(const fs::path& video)
{
    // "-map 0" takes every stream, not only the first video. The converter's errors are folded
    // into the returned text.
    const std::string line =
        test::ffmpeg_path() + " -v error -i '" + video.string() + "' -map 0 -f framemd5 - 2>&1";
    std::string out;
    // If the pipe cannot be opened, the result is empty.
    if (FILE* p = ::popen(line.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Picks the names starting with ".calm-". rfind at position 0 tests only for the prefix.
std::vector<std::string> temporaries_in(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& name : test::file_names_in(folder))
        if (name.rfind(".calm-", 0) == 0)
            out.push_back(name);
    return out;
}

TEST(Batch, TwoClipsAreSteadiedBesideOneThatIsNoVideo)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "b.mp4", small_clip()));
    test::write_file(box.clips() / "notes.txt", "not a video at all\n");

    const auto ran = box.fix({"a.mp4", "notes.txt", "b.mp4"});
    // One clip that fails makes the whole batch return 1, even though the other two succeed.
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_TRUE(has_line(ran.err, "3 clips: 2 succeeded, 1 failed, 0 skipped")) << ran.err;
    // The leading newline makes sure the name begins a line of the report.
    EXPECT_NE(ran.err.find("\nnotes.txt: "), std::string::npos) << ran.err;
    for (const char* name : {"a", "b"}) {
        const fs::path target = box.clips() / (std::string(name) + "-steady.mp4");
        ASSERT_TRUE(fs::exists(target)) << target;
        const double before = motion(box.clips() / (std::string(name) + ".mp4"));
        const double after = motion(target);
        // This guards the test itself: a source with little motion could not show that the
        // steadying took effect.
        EXPECT_GT(before, 4.0) << "the clip must be shaky to show anything";
        EXPECT_LT(2 * after, before) << name;
    }
    EXPECT_FALSE(fs::exists(box.clips() / "notes-steady.txt"));
    EXPECT_TRUE(temporaries_in(box.clips()).empty());
    // An empty runtime folder means every job folder was removed.
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty());

    // Off a terminal: a line each 10 %, every clip's from 0 on, none twice.
    EXPECT_TRUE(has_line(ran.err, "[1/3] a.mp4  Analyze  0%")) << ran.err;
    // The groups capture the position, the name, the pass, the percent and an optional time-left
    // text. Lines of any other shape are ignored.
    const std::regex progress(R"(\[(\d)/3\] (\S+)  (Analyze|Transform)  (\d+)%(  about .* left)?)");
    std::map<std::string, std::vector<int>> told;
    for (const auto& line : lines_of(ran.err)) {
        std::smatch m;
        if (std::regex_match(line, m, progress))
            told[m[2]].push_back(std::stoi(m[4]));
    }
    // Only the two videos report progress. notes.txt fails before it reaches a pass.
    ASSERT_EQ(told.size(), 2u) << ran.err;
    for (const auto& [name, percents] : told) {
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.front(), 0) << name;
        // With greater_equal, adjacent_find stops at the first pair whose earlier value is not
        // below the later one. For example, 0,10,10 stops at the pair of tens. Reaching end means
        // the percents strictly rise.
        EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<>()) ==
                    percents.end())
            << name << ": rising, each step once\n"
            << ran.err;
        for (int p : percents)
            EXPECT_EQ(p % 10, 0) << name;
        EXPECT_GE(percents.size(), 2u) << name << ": the clip's start and more\n" << ran.err;
    }
}

TEST(Batch, TheSteadiedCopyKeepsEveryTrackTagAndColour)
{
    Sandbox box;
    // Each kept source is made, fixed to an explicit target and compared track by track with its
    // source.
    for (const auto& source : test::kept_sources()) {
        SCOPED_TRACE(source.name);
        std::string log;
        ASSERT_TRUE(test::make_kept_source(source, box.clips(), &log)) << log;
        // The target is the source's stem, a dash and the case's target suffix.
        const fs::path target =
            box.clips() / (fs::path(source.name).stem().string() + "-" + source.target);
        const auto ran = box.fix({"-o", target.string(), source.name});
        EXPECT_EQ(ran.status, 0) << ran.err;
        ASSERT_TRUE(fs::exists(target)) << ran.err;
        test::expect_kept(source, box.clips() / source.name, target);

        const std::string note = std::string(source.name) +
                                 ": vid.stab works on 8-bit frames: this 10-bit clip was steadied "
                                 "at 8 bits a sample and stored at 10";
        // Only the 10-bit HLG clip may carry the 8-bit note; every other source must not mention
        // vid.stab at all.
        const bool deep = std::string(source.name) == "phone-hdr-hlg.mov";
        EXPECT_EQ(has_line(ran.err, note), deep) << ran.err;
        EXPECT_EQ(ran.err.find("vid.stab works on") != std::string::npos, deep) << ran.err;
    }
}

TEST(Batch, AnExistingTargetIsSkippedUntouchedUnlessOverwriteIsGiven)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    const fs::path target = box.clips() / "a-steady.mp4";
    test::write_file(target, "precious bytes");

    const auto skipped = box.fix({"a.mp4"});
    // A skipped clip also makes the batch return 1.
    EXPECT_EQ(skipped.status, 1) << skipped.err;
    EXPECT_EQ(test::read_file(target), "precious bytes");
    EXPECT_NE(skipped.err.find("a.mp4: "), std::string::npos) << skipped.err;
    EXPECT_TRUE(has_line(skipped.err, "1 clip: 0 succeeded, 0 failed, 1 skipped")) << skipped.err;

    // A group-writable mode differs from what a fresh file would likely get, so keeping it proves
    // the replacement reused the old mode.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read | fs::perms::group_write;
    fs::permissions(target, shared);
    const auto replaced = box.fix({"--overwrite", "a.mp4"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(fs::status(target).permissions(), shared) << "the replaced file's mode stays";
    EXPECT_TRUE(has_line(replaced.err, "1 clip: 1 succeeded, 0 failed, 0 skipped")) << replaced.err;
    // Width 320 shows the placeholder bytes were replaced by a real video.
    EXPECT_EQ(test::probe_video(target).width, 320);
    EXPECT_LT(2 * motion(target), motion(box.clips() / "a.mp4"));

    // A target of this batch is no later source: pipelined, it would be
    // analysed while the transform still writes it.
    const auto again = box.fix({"--overwrite", "a.mp4", "a-steady.mp4"});
    // The second source fails rather than being skipped: the summary counts it among the failures.
    EXPECT_EQ(again.status, 1) << again.err;
    EXPECT_NE(again.err.find("\na-steady.mp4: "), std::string::npos) << again.err;
    EXPECT_TRUE(has_line(again.err, "2 clips: 1 succeeded, 1 failed, 0 skipped")) << again.err;
    // The refused source produced no steadied copy of its own.
    EXPECT_FALSE(fs::exists(box.clips() / "a-steady-steady.mp4"));
}

// "link/../a.mp4" is a.mp4 beside the folder the link points to, as every
// other program reads the name.
TEST(Batch, ANameThroughALinkAndDotDotIsTheFileTheKernelFinds)
{
    Sandbox box;
    fs::create_directories(box.clips() / "trip" / "day1");
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "trip" / "a.mp4", small_clip()));
    // The link points into trip/day1, so "link/.." is trip, not the clips folder.
    fs::create_directory_symlink("trip/day1", box.clips() / "link");

    const auto ran = box.fix({"link/../a.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::exists(box.clips() / "trip" / "a-steady.mp4"));
    // Reading ".." against the name's own text would have put the copy in the clips folder; the
    // kernel's reading puts it in trip.
    EXPECT_FALSE(fs::exists(box.clips() / "a-steady.mp4"));
}

// The expected status follows the shell's rule of 128 plus the signal number: SIGINT 2 gives 130,
// SIGTERM 15 gives 143, SIGHUP 1 gives 129.
struct StopCase
{
    int signal;
    int status;
};

class BatchStop : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(BatchStop, ASignalDuringTheTransformLeavesNothingBehind)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "b.mp4", small_clip()));
    const fs::path kept = box.clips() / "b-steady.mp4";
    // With --overwrite, b's target would be replaced once b ran. The stop comes during a's
    // transform, so these bytes must stay.
    test::write_file(kept, "precious bytes");

    const pid_t pid = box.start({"--overwrite", "a.mp4", "b.mp4"}, box.root / "stderr.txt");
    // The temporary output beside the target is made just before the transform's converter starts.
    const bool transforming = test::wait_until(
        [&] { return !temporaries_in(box.clips()).empty() && !box.converters().empty(); }, 60000);
    ::kill(pid, GetParam().signal);
    // The child is reaped and its report read before the assert, so a wait that timed out still
    // leaves no process behind.
    const int status = Sandbox::wait_status(pid);
    const std::string err = test::read_file(box.root / "stderr.txt");
    ASSERT_TRUE(transforming) << err;

    EXPECT_EQ(status, GetParam().status) << err;
    EXPECT_TRUE(temporaries_in(box.clips()).empty());
    EXPECT_FALSE(fs::exists(box.clips() / "a-steady.mp4"));
    EXPECT_EQ(test::read_file(kept), "precious bytes");
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty()) << "no job folder is left";
    EXPECT_TRUE(box.converters().empty());
    // A stopped batch prints no summary line.
    EXPECT_EQ(err.find(" succeeded, "), std::string::npos) << "no summary of a stopped batch";
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchStop,
                         ::testing::Values(StopCase{SIGINT, 130}, StopCase{SIGTERM, 143},
                                           StopCase{SIGHUP, 129}));

// `calmora --fix a.mp4 b.mp4 2>&1 | head -3`: the reader goes away mid-batch.
TEST(Batch, AStandardErrorNobodyReadsEndsTheReportNotTheWork)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "b.mp4", small_clip()));
    // O_CLOEXEC keeps both ends out of any other program this process starts. The test then closes
    // its own write end, so only the batch holds one.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const pid_t pid = box.start({"a.mp4", "b.mp4"}, {}, ends[1]);
    ::close(ends[1]);
    const bool transforming = test::wait_until(
        [&] { return !temporaries_in(box.clips()).empty() && !box.converters().empty(); }, 60000);
    char head[256];
    // One read of up to 256 bytes, then the read end is closed: every later write of the report
    // finds no reader.
    const auto got = ::read(ends[0], head, sizeof head);
    ::close(ends[0]);
    const int status = Sandbox::wait_status(pid);
    ASSERT_TRUE(transforming);
    EXPECT_GT(got, 0) << "the report began";

    // The batch must still finish both clips and return 0 once its report has nowhere to go.
    EXPECT_EQ(status, 0) << "the batch went on and succeeded";
    for (const char* name : {"a", "b"}) {
        const fs::path target = box.clips() / (std::string(name) + "-steady.mp4");
        ASSERT_TRUE(fs::exists(target)) << target;
        EXPECT_LT(2 * motion(target), motion(box.clips() / (std::string(name) + ".mp4")));
    }
    EXPECT_TRUE(temporaries_in(box.clips()).empty());
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty());
}

TEST(Batch, EachRunSweepsWhatADeadRunLeft)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "b.mp4", small_clip()));
    const pid_t pid = box.start({"a.mp4"}, box.root / "stderr.txt");
    const bool transforming = test::wait_until(
        [&] { return !temporaries_in(box.clips()).empty() && !box.converters().empty(); }, 60000);
    // Nothing can clean up after SIGKILL.
    ::kill(pid, SIGKILL);
    // Reaping the killed program keeps it from lingering as a zombie.
    Sandbox::wait_status(pid);
    ASSERT_TRUE(transforming);
    // The killed run's converters can outlive it, so the test waits for them to end before looking
    // at leftovers.
    ASSERT_TRUE(test::wait_until([&] { return box.converters().empty(); }, 10000));
    // These two checks make sure there is something to sweep; without leftovers the second run
    // would prove nothing.
    ASSERT_FALSE(temporaries_in(box.clips()).empty());
    ASSERT_FALSE(test::file_names_in(box.runtime()).empty());

    const auto ran = box.fix({"b.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(temporaries_in(box.clips()).empty()) << "the dead run's temporary output";
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty()) << "the dead run's job folder";
    // The dead run's clip gets no target; sweeping removes its temporary output without finishing
    // it.
    EXPECT_FALSE(fs::exists(box.clips() / "a-steady.mp4"));
    EXPECT_TRUE(fs::exists(box.clips() / "b-steady.mp4"));
}

// Both decide that the target is free long before they write it.
TEST(Batch, TwoRunsOnOneTargetNeitherReplacesTheOther)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    test::ClipSpec small = small_clip();
    small.width = 160;
    small.height = 120;
    // b is 160x120 against a's 320, so the width of the final target tells which run wrote it.
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "b.mp4", small));
    const fs::path target = box.clips() / "steady.mp4";
    const pid_t a = box.start({"-o", target.string(), "a.mp4"}, box.root / "a.txt");
    // Both runs start back to back and work at the same time on one target.
    const pid_t b = box.start({"-o", target.string(), "b.mp4"}, box.root / "b.txt");
    const int status_a = Sandbox::wait_status(a);
    const int status_b = Sandbox::wait_status(b);
    const std::string err_a = test::read_file(box.root / "a.txt");
    const std::string err_b = test::read_file(box.root / "b.txt");

    // Either run may win: exactly one returns 0 and the other 1.
    ASSERT_EQ(std::set<int>({status_a, status_b}), std::set<int>({0, 1})) << err_a << err_b;
    const bool a_won = status_a == 0;
    const std::string& lost = a_won ? err_b : err_a;
    // The loser counts its clip as skipped and names the target that appeared during its job.
    EXPECT_TRUE(has_line(lost, "1 clip: 0 succeeded, 0 failed, 1 skipped")) << lost;
    EXPECT_NE(lost.find(target.string() + " appeared while the job ran and was not replaced"),
              std::string::npos)
        << lost;
    // The winner's file stays, so its width decides the expected value.
    EXPECT_EQ(test::probe_video(target).width, a_won ? 320 : 160) << "the first one stays";
    EXPECT_TRUE(temporaries_in(box.clips()).empty());
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty());
}

TEST(Batch, ThePipelinedBatchWritesTheSameFramesAsOnePassAtATime)
{
    // Two sandboxes keep the serial and pipelined outputs apart.
    Sandbox one;
    Sandbox two;
    for (const Sandbox* box : {&one, &two}) {
        ASSERT_TRUE(test::make_shaky_clip(box->clips() / "a.mp4", small_clip()));
        test::ClipSpec swaying = small_clip();
        swaying.sway = 10;
        ASSERT_TRUE(test::make_shaky_clip(box->clips() / "b.mp4", swaying));
    }
    // The short and long spellings of the jobs option are both exercised here.
    const auto serial = one.fix({"-j", "1", "a.mp4", "b.mp4"});
    const auto pipelined = two.fix({"--jobs=2", "a.mp4", "b.mp4"});
    ASSERT_EQ(serial.status, 0) << serial.err;
    ASSERT_EQ(pipelined.status, 0) << pipelined.err;
    for (const char* name : {"a-steady.mp4", "b-steady.mp4"}) {
        const std::string expected = framemd5(one.clips() / name);
        // Requiring a stream header keeps two empty or failed checksums from comparing equal.
        ASSERT_NE(expected.find("#stream#"), std::string::npos) << expected;
        EXPECT_EQ(framemd5(two.clips() / name), expected) << name;
    }
}

TEST(Batch, ThePipelinedTransformGivesWayToTheAnalysisBesideIt)
{
    Sandbox box;
    test::ClipSpec shape = small_clip();
    // Four-second clips keep each pass running long enough for the polling loop to see it.
    shape.seconds = 4;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        ASSERT_TRUE(test::make_shaky_clip(box.clips() / name, shape));
    // The test's own niceness is the base the program starts from.
    const int own = *niceness_in(test::read_file("/proc/self/stat"));

    const pid_t pid = box.start({"-j", "2", "a.mp4", "b.mp4", "c.mp4"}, box.root / "stderr.txt");
    // Each converter of the program as seen while it ran, by the filter it runs.
    std::map<std::string, std::set<int>> seen;
    int st = 0;
    // Polls every 2 ms until the program exits, collecting each converter's niceness by the filter
    // it runs.
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        for (const auto& c : box.converters())
            for (const char* filter : {"vidstabdetect", "vidstabtransform"})
                if (c.command.find(filter) != std::string::npos)
                    seen[filter].insert(c.niceness);
        ::usleep(2000);
    }
    const std::string err = test::read_file(box.root / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err;
    EXPECT_EQ(seen["vidstabdetect"], std::set<int>{own});
    // The transform runs 10 steps nicer, capped at 19, the highest niceness. For example, 0
    // becomes 10 and 15 becomes 19. The analysis keeps the base value.
    EXPECT_EQ(seen["vidstabtransform"], std::set<int>{std::min(19, own + 10)});
}

// Where the split gains: a large clip's analysis runs in stretches at once,
// a small one's in one run.
TEST(Batch, EachAnalysisRunsInStretchesAtOnceBesideTheTransform)
{
    // With one core the analysis is never split, so there is nothing to observe.
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the analysis runs once";
    Sandbox box;
    ASSERT_TRUE(copy_of_large_clip(box.clips() / "large.mp4"));
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "small.mp4", small_clip()));
    const pid_t pid = box.start({"-j", "2", "large.mp4", "small.mp4"}, box.root / "stderr.txt");
    // Of each clip the most analysis converters seen at once, and whether
    // one began past the clip's start.
    std::map<std::string, std::size_t> together;
    std::set<std::string> seeking;
    int st = 0;
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        std::map<std::string, std::size_t> analyses;
        for (const auto& c : box.converters()) {
            if (c.command.find("vidstabdetect") == std::string::npos)
                continue;
            // Each analysis converter is sorted into a clip by its command line.
            const std::string clip =
                c.command.find("large.mp4") != std::string::npos ? "large" : "small";
            ++analyses[clip];
            // "-ss" in the command marks an analysis stretch that begins past the clip's start.
            if (c.command.find("-ss") != std::string::npos)
                seeking.insert(clip);
        }
        // Keeps, for each clip, the highest count seen in any single sample.
        for (const auto& [clip, n] : analyses)
            together[clip] = std::max(together[clip], n);
        ::usleep(2000);
    }
    const std::string err = test::read_file(box.root / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err;
    EXPECT_GE(together["large"], 2u);
    EXPECT_TRUE(seeking.count("large"));
    // The small clip must be analysed in one unsplit run.
    EXPECT_EQ(together["small"], 1u) << "a split would cost it more than it gains";
    EXPECT_FALSE(seeking.count("small"));
    EXPECT_LE(2 * motion(box.clips() / "small-steady.mp4"), motion(box.clips() / "small.mp4"));
    EXPECT_TRUE(fs::exists(box.clips() / "large-steady.mp4"));
    EXPECT_TRUE(temporaries_in(box.clips()).empty());
}

// The most analysis converters seen at once with no transform running, and
// beside one, over a whole run of `calmora --fix` with these options.
struct Together
{
    // The highest number of analysis converters seen in a sample with no transform running.
    std::size_t alone = 0;
    // The highest number of analysis converters seen in a sample beside a running transform.
    std::size_t beside = 0;
};

// Each 2 ms sample counts analysis converters and checks whether any transform runs, then raises
// the matching maximum. EXPECT is used rather than ASSERT because the helper returns a value.
Together analyses_together(const Sandbox& box, const std::vector<std::string>& args)
{
    Together seen;
    const pid_t pid = box.start(args, box.root / "stderr.txt");
    int st = 0;
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        std::size_t analyses = 0;
        bool transform = false;
        for (const auto& c : box.converters()) {
            // The comparison adds 1 for each converter running vidstabdetect.
            analyses += c.command.find("vidstabdetect") != std::string::npos;
            transform = transform || c.command.find("vidstabtransform") != std::string::npos;
        }
        std::size_t& most = transform ? seen.beside : seen.alone;
        most = std::max(most, analyses);
        ::usleep(2000);
    }
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << test::read_file(box.root / "stderr.txt");
    return seen;
}

TEST(Batch, BesideATransformTheAnalysisLeavesItACore)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores < 2)
        GTEST_SKIP() << "one core: the analysis runs once";
    // The first clip large enough to run in stretches, the others small.
    const std::vector<std::string> names{"a.mp4", "b.mp4", "c.mp4"};
    Sandbox pipelined;
    Sandbox serial;
    for (const Sandbox* box : {&pipelined, &serial}) {
        // The first clip is large enough to be split; the others are small and run in one piece.
        ASSERT_TRUE(copy_of_large_clip(box->clips() / names[0]));
        for (std::size_t i = 1; i < names.size(); ++i)
            ASSERT_TRUE(test::make_shaky_clip(box->clips() / names[i], small_clip()));
    }

    // Builds "-j N" followed by the three clip names.
    auto args = [&](const char* jobs) {
        std::vector<std::string> all{"-j", jobs};
        all.insert(all.end(), names.begin(), names.end());
        return all;
    };
    const Together two = analyses_together(pipelined, args("2"));
    EXPECT_GE(two.alone, 2u) << "the first analysis has every core";
    EXPECT_GE(two.beside, 1u) << "the next analysis runs beside the transform";
    // Beside a transform, at most one fewer analysis than there are cores. For example, 4 cores
    // allow at most 3.
    EXPECT_LE(two.beside, static_cast<std::size_t>(cores - 1));
    const Together one = analyses_together(serial, args("1"));
    EXPECT_GE(one.alone, 2u);
    // With -j 1 no analysis ever overlaps a transform.
    EXPECT_EQ(one.beside, 0u) << "-j 1 runs one pass at a time";
}

TEST(Batch, AUsageErrorEndsBeforeAnyWork)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    // 11 is outside shakiness's range, which gives usage status 2.
    const auto ran = box.fix({"--shakiness", "11", "a.mp4"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.err.find("--shakiness"), std::string::npos) << ran.err;
    // Only the source remains: no target, temporary file, job folder or cache entry was made.
    EXPECT_EQ(test::file_names_in(box.clips()), std::vector<std::string>{"a.mp4"});
    EXPECT_TRUE(test::file_names_in(box.runtime()).empty());
    EXPECT_TRUE(test::file_names_in(box.root / "cache").empty());
}

TEST(Batch, ABadValueInTheSettingsFileIsAUsageErrorBeforeAnyClip)
{
    Sandbox box;
    ASSERT_TRUE(test::make_shaky_clip(box.clips() / "a.mp4", small_clip()));
    const fs::path settings = box.root / "config" / "calmora" / "calmview.ini";
    fs::create_directories(settings.parent_path());
    const struct
    {
        const char* line;
        const char* says;
    } cases[] = {
        {"shakiness=0", ": shakiness=0: Shakiness accepts an integer in the range 1-10 !"},
        {"mincontrast=0,3", ": mincontrast=0,3: Mincontrast accepts a floating point value"},
        {"smoothing=abc", ": smoothing=abc: Smoothing accepts an integer more than -1 !"},
        {"path=sideways", ": path=sideways is not steady or vidstab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case writes a one-line [options] file and checks the usage error before any clip.
        test::write_file(settings, std::string("[options]\n") + c.line + "\n");
        const auto ran = box.fix({"a.mp4"});
        EXPECT_EQ(ran.status, 2);
        EXPECT_NE(ran.err.find("the settings file " + settings.string() + c.says),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(test::file_names_in(box.clips()), std::vector<std::string>{"a.mp4"});
        EXPECT_TRUE(test::file_names_in(box.runtime()).empty());
        EXPECT_TRUE(test::file_names_in(box.root / "cache").empty());
    }
    // The command line's value stands in for the file's.
    test::write_file(settings, "[options]\nshakiness=0\n");
    // A command-line value overrides the bad file value, so the file's shakiness=0 is not
    // reported. The leading space in " 4" is accepted.
    const auto ran = box.fix({"--shakiness", " 4", "a.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::exists(box.clips() / "a-steady.mp4"));
}

// Every option the program's --help names, "-o" and "--output" alike.
std::set<std::string> options_in(std::string text)
{
    std::set<std::string> out;
    // An option is one or two dashes then lowercase letters and dashes. It must follow the text's
    // start, whitespace, a comma, a parenthesis, a bar or a quote, and group 2 holds it.
    const std::regex option(R"((^|[\s,(|'])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        out.insert((*it)[2]);
    return out;
}

std::string help_text()
{
    std::string out;
    // The program path is a string literal joined with " --help" at compile time.
    if (FILE* p = ::popen(CALM_PROGRAM_PATH " --help", "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

TEST(Batch, TheHelpTheManPageAndTheCompletionNameTheSameOptions)
{
    const auto help = options_in(help_text());
    // Checks that the help was read at all, so an empty text cannot make the comparisons below
    // pass.
    ASSERT_TRUE(help.count("--output-folder") && help.count("-q")) << help_text();

    // The man page as roff: "\-" is a dash, "\fB" and the like change fonts.
    std::string man = test::read_file(CALM_SOURCE_DIR "/data/calmora.1");
    // Roff font changes are removed before the options are read.
    man = std::regex_replace(man, std::regex(R"(\\f[BIRP])"), "");
    // Roff escapes dashes as "\-"; they become plain dashes so the regex can find the options.
    man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
    EXPECT_EQ(options_in(man), help);

    // The completion offers every one of them, and no option the program lacks.
    const auto completion =
        options_in(test::read_file(CALM_SOURCE_DIR "/data/calmora.bash-completion"));
    // The completion must offer every option the help names.
    for (const auto& o : help)
        EXPECT_TRUE(completion.count(o)) << o;
    // Any long option in the completion must appear in the help. Single-dash names in the
    // completion are not checked here.
    for (const auto& o : completion)
        EXPECT_TRUE(o.rfind("--", 0) != 0 || help.count(o)) << o;
}

} // namespace
} // namespace calm
