// The analysis pass in stretches, with Debian's ffmpeg on small shaky clips
// and with the scripted converter where a converter must fail or hang.

#include "core/converter/runner.h"
#include "core/job/analysis_check.h"
#include "core/job/commands.h"
#include "core/job/pass_use.h"
#include "core/job/split_analysis.h"
#include "core/job/stabilization_job.h"
#include "core/media/probe.h"
#include "core/media/timecode.h"
#include "fake_converter.h"
#include "run_program.h"
#include "shaky_clip.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::FakeConverter;

// Records every progress step and can run a hook on each, so a test can act at a chosen point such
// as the second progress report. The time-left estimate is ignored.
struct Observer final : JobObserver
{
    void progressed(const ProgressStep& step) override
    {
        steps.push_back(step);
        if (on_progress)
            on_progress();
    }
    void time_left(std::optional<double>) override {}
    std::vector<ProgressStep> steps;
    std::function<void()> on_progress;
};

// Builds media details by hand instead of probing. The 320×240 shape matches the default clip
// shape, and the duration must be a clock string.
MediaInfo media_of(const fs::path& clip, const std::string& duration)
{
    MediaInfo media;
    media.filename = clip.string();
    media.duration = duration;
    media.width = "320";
    media.height = "240";
    media.pixel_format = "yuv420p";
    return media;
}

struct Rig
{
    Rig()
    {
        fake.use_real_converter();
        // Two analysis runs by default, so a split is attempted unless a test changes it.
        fake.env.analysis_runs = 2;
    }
    fs::path folder(const std::string& name) const
    {
        const fs::path f = fake.root() / name;
        fs::create_directories(f);
        return f;
    }
    fs::path clip(const std::string& name, const test::ClipSpec& shape = {320, 240, 25, 6, 6, 0})
    {
        const fs::path file = fake.root() / name;
        std::string log;
        EXPECT_TRUE(test::make_shaky_clip(file, shape, &log)) << log;
        return file;
    }
    // The working folder is passed with a trailing slash. Each step is stored in steps, so a test
    // can check the gauge after the split.
    SplitResult split(const MediaInfo& media, const fs::path& in, std::string& code)
    {
        return analyse_in_stretches({fake.env, converter_path(fake.env), media, parameters,
                                     fake.env.analysis_runs, in.string() + "/",
                                     seconds_from_clock(media.duration), cancel,
                                     [this](const ProgressStep& s) { steps.push_back(s); }},
                                    code);
    }
    // One converter over the whole clip, as the pass ran before.
    std::string single_run(const MediaInfo& media, const fs::path& in)
    {
        // The unsplit analysis writes calm.trf into the folder, and its text is the reference that
        // split results must equal byte for byte.
        PassUse use(Pass::analysis, 6, cancel, [](const ProgressStep&) {}, {media.filename});
        std::string code;
        EXPECT_TRUE(run_converter(use,
                                  analysis_command(converter_path(fake.env), media, parameters),
                                  code, fake.env, in.string() + "/"))
            << code;
        return test::read_file(in / "calm.trf");
    }
    // Runs the whole stabilization job. The job's code is copied out only when a pointer is given.
    bool job(const MediaInfo& media, const fs::path& target, std::string* code = nullptr)
    {
        Observer observer;
        StabilizationJob job(fake.env, {media, target.string(), parameters}, cancel, observer,
                             nullptr);
        const bool done = job.run();
        if (code)
            *code = job.code();
        return done;
    }

    FakeConverter fake;
    Parameters parameters;
    std::atomic<bool> cancel{false};
    std::vector<ProgressStep> steps;
};

double seconds_from(const std::string& clock)
{
    return seconds_from_clock(clock);
}

// Every stream's frames, hashed.
std::string frame_hashes(const fs::path& file)
{
    // Hashes every stream's frames through framemd5. The check for a "0," line makes sure an empty
    // or failed run cannot compare equal by accident.
    const std::string hashes =
        test::run_program(test::ffmpeg_path(),
                          {"-v", "error", "-i", file.string(), "-map", "0", "-f", "framemd5", "-"})
            .out;
    EXPECT_NE(hashes.find("\n0,"), std::string::npos) << file;
    return hashes;
}

TEST(SplitAnalysis, MergedFileEqualsOneRunsOverTheWholeClip)
{
    Rig rig;
    const auto clip = rig.clip("shaky.mp4");
    const auto media = media_of(clip, "00:00:06.00");
    const std::string single = rig.single_run(media, rig.folder("single"));
    ASSERT_FALSE(single.empty());
    // Two and three stretches must both merge into the single run's exact file and leave only
    // calm.trf.
    for (int runs : {2, 3}) {
        rig.fake.env.analysis_runs = runs;
        rig.steps.clear();
        const auto in = rig.folder("split" + std::to_string(runs));
        std::string code;
        const auto result = rig.split(media, in, code);
        ASSERT_EQ(result.outcome, SplitOutcome::merged) << runs << " runs: " << code;
        EXPECT_TRUE(result.progressed);
        EXPECT_EQ(result.frames, 150);
        EXPECT_EQ(test::read_file(in / "calm.trf"), single) << runs << " runs";
        EXPECT_EQ(test::file_names_in(in), std::vector<std::string>{"calm.trf"})
            << "the stretches' files and the listing are gone";
        // The gauge's first half is the sum of the stretches' progress: it
        // ends near its middle, never beyond.
        ASSERT_FALSE(rig.steps.empty());
        EXPECT_GE(rig.steps.back().gauge, 45) << runs << " runs";
        for (const auto& step : rig.steps)
            EXPECT_LE(step.gauge, 50) << step.label;
    }
}

// Clips cut without re-encoding start with frames the decoder never shows;
// open groups of pictures and B-frames show frames in another order than
// they are stored. Whether it splits or not, the analysis is the one run's.
TEST(SplitAnalysis, CutAndReorderedClipsGetTheOneRunsAnalysis)
{
    Rig rig;
    const auto shaky = rig.clip("shaky.mp4");
    // Still and textured: every frame's motions are alike, so frames compared
    // at a seam agree whichever frames they are.
    const auto still = rig.clip("still.mp4", {320, 240, 25, 6, 0, 0});
    auto made = [&](const fs::path& from, const std::string& name,
                    const std::vector<std::string>& options) {
        const fs::path file = rig.fake.root() / name;
        std::vector<std::string> args{"-v", "error", "-i", from.string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(file.string());
        const auto ran = test::run_program(test::ffmpeg_path(), args);
        EXPECT_TRUE(ran.ok) << ran.err;
        return file;
    };
    // A lossless cut: -ss before the input, the packets copied.
    auto cut = [&](const fs::path& from, const std::string& name, const char* at) {
        const fs::path file = rig.fake.root() / name;
        const auto ran =
            test::run_program(test::ffmpeg_path(), {"-v", "error", "-ss", at, "-i", from.string(),
                                                    "-c", "copy", file.string()});
        EXPECT_TRUE(ran.ok) << ran.err;
        return file;
    };
    // Re-encodes the shaky clip with open groups of pictures so that the later cut starts inside
    // one.
    const fs::path open_gop = made(shaky, "open.mp4",
                                   {"-c:v", "libx264", "-preset", "veryfast", "-x264-params",
                                    "keyint=25:open_gop=1", "-c:a", "copy"});
    // MPEG-2 with groups of 12 frames and two B-frames, used for both the shaky and the still
    // clip.
    const std::vector<std::string> open_mpeg2{"-c:v", "mpeg2video", "-g",   "12",
                                              "-bf",  "2",          "-c:a", "mp2"};
    const fs::path mpeg2 = made(shaky, "mpeg2.ts", open_mpeg2);
    const fs::path still_mpeg2 = made(still, "still-mpeg2.ts", open_mpeg2);
    struct Case
    {
        const char* shows;
        fs::path clip;
        bool splits; // a split that can be sure
    };
    const Case cases[] = {
        {"B-frames", shaky, true},
        {"cut off a key frame", cut(shaky, "cut.mp4", "1.3"), true},
        {"still and textured, cut off a key frame", cut(still, "still-cut.mp4", "0.5"), true},
        {"open groups of pictures, cut", cut(open_gop, "open-cut.mp4", "1.3"), true},
        {"MPEG-2 in a transport stream, open groups, cut: the decoder drops two frames",
         cut(mpeg2, "mpeg2-cut.ts", "1.3"), false},
        {"the same, still and textured", cut(still_mpeg2, "still-mpeg2-cut.ts", "1.3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        MediaInfo media;
        std::string code;
        ASSERT_TRUE(probe_media(code, c.clip.string(), media, rig.fake.env)) << code;
        media.filename = c.clip.string();
        const std::string name = c.clip.stem().string();
        const std::string single = rig.single_run(media, rig.folder(name + "-single"));
        ASSERT_FALSE(single.empty());
        const auto in = rig.folder(name + "-split");
        const auto result = rig.split(media, in, code);
        EXPECT_EQ(result.outcome, c.splits ? SplitOutcome::merged : SplitOutcome::single_run)
            << code;
        // A merged result must match the single run and report as many frames as that run
        // analysed. A refused split must leave the folder empty.
        if (result.outcome == SplitOutcome::merged) {
            EXPECT_EQ(test::read_file(in / "calm.trf"), single);
            EXPECT_EQ(result.frames, whole_analysis_frames(single));
        } else {
            EXPECT_TRUE(test::file_names_in(in).empty()) << "nothing left behind";
        }
    }
}

// The uneven clip drops every seventh frame and keeps the others at their times. The split must
// decline, and the job must still give the same frames as a job with one analysis run.
TEST(SplitAnalysis, LeavesTheOneRunWhenItCannotBeSure)
{
    Rig rig;
    const auto clip = rig.clip("shaky.mp4");
    // A variable frame rate: every seventh frame dropped, the others kept
    // at their times.
    const fs::path uneven = rig.fake.root() / "uneven.mp4";
    ASSERT_TRUE(
        test::run_program(test::ffmpeg_path(),
                          {"-v", "error", "-i", clip.string(), "-vf",
                           "select='not(eq(mod(n\\,7)\\,3))'", "-fps_mode", "vfr", "-c:v",
                           "libx264", "-preset", "veryfast", "-c:a", "copy", uneven.string()})
            .ok);
    const auto media = media_of(uneven, "00:00:06.00");
    const auto in = rig.folder("in-uneven");
    std::string code;
    EXPECT_EQ(rig.split(media, in, code).outcome, SplitOutcome::single_run) << code;
    EXPECT_TRUE(test::file_names_in(in).empty()) << "nothing left behind";
    // The job runs the analysis once and writes what a job on one core writes.
    const fs::path target = rig.fake.root() / "uneven-steady.mp4";
    EXPECT_TRUE(rig.job(media, target, &code)) << code;
    // One analysis run is the one-core case that the first job's output is compared against.
    rig.fake.env.analysis_runs = 1;
    const fs::path one_core = rig.fake.root() / "uneven-one-core.mp4";
    EXPECT_TRUE(rig.job(media, one_core, &code)) << code;
    EXPECT_EQ(frame_hashes(target), frame_hashes(one_core));
}

// Split and unsplit jobs on the same clip must give identical output frames.
TEST(SplitAnalysis, OutputsOfSplitAndUnsplitJobsHaveEqualFrameHashes)
{
    Rig rig;
    const auto clip = rig.clip("shaky.mp4");
    const auto media = media_of(clip, "00:00:06.00");
    auto hashes = [&](int runs) {
        rig.fake.env.analysis_runs = runs;
        const fs::path target = rig.fake.root() / ("steady-" + std::to_string(runs) + ".mp4");
        std::string code;
        EXPECT_TRUE(rig.job(media, target, &code)) << code;
        return frame_hashes(target);
    };
    EXPECT_EQ(hashes(2), hashes(1));
}

// A listing of 250 frames at 25 a second, as the scripted converter writes it.
std::string listing_script()
{
    // The time base is 1/12800, and each frame advances 512 ticks, which is 0.04 s. The 250 frames
    // thus span 10 s. The \\n escapes stay in the script text for the scripted converter to
    // expand.
    std::string text = "#tb 0: 1/12800\\n";
    for (int i = 0; i < 250; ++i)
        text += "0, " + std::to_string(i * 512) + ", " + std::to_string(i * 512) +
                ", 512, 900, 0x1ab2be19\\n";
    return "on framecrc\nwrite calm-frames.txt " + text + "\nexit 0\n";
}

// One progress line at 1 s, written as script text with an escaped \r.
const std::string progress =
    "out frame=   10 fps=0.0 q=-0.0 size=N/A time=00:00:01.00 bitrate=N/A speed=2x\\r\n";

// A 3.9 s clip, even with eight runs, and a long clip with one run must both stay unsplit. Since
// no converter runs at all, not even the frame listing is made.
TEST(SplitAnalysis, RunsOnceWithoutAnyListingForAShortClipOrOneCore)
{
    struct Case
    {
        const char* shows;
        std::string duration;
        int runs;
    };
    const Case cases[] = {
        {"a 3.9 s clip", "00:00:03.90", 8},
        {"one core", "00:10:00.00", 1},
    };
    for (const auto& c : cases) {
        FakeConverter fake;
        fake.script(listing_script());
        fake.env.analysis_runs = c.runs;
        std::atomic<bool> cancel{false};
        MediaInfo media = media_of(fake.root() / "clip.mp4", c.duration);
        std::string code;
        const auto result =
            analyse_in_stretches({fake.env, fake.converter(), media, Parameters{},
                                  fake.env.analysis_runs, fake.root().string() + "/",
                                  seconds_from(c.duration), cancel, [](const ProgressStep&) {}},
                                 code);
        EXPECT_EQ(result.outcome, SplitOutcome::single_run) << c.shows;
        EXPECT_TRUE(fake.runs().empty()) << c.shows;
    }
}

TEST(SplitAnalysis, CancelEndsEveryStretchAndLeavesNoFile)
{
    FakeConverter fake;
    fake.script(listing_script() + "on vidstabdetect\n" + progress + "hang\n");
    fake.env.analysis_runs = 2;
    std::atomic<bool> cancel{false};
    Observer observer;
    int shown = 0;
    // Cancel once both stretches have shown progress.
    observer.on_progress = [&] {
        // Cancelling on the second report ensures both stretches have started and are hanging
        // before the cancel.
        if (++shown == 2)
            cancel = true;
    };
    {
        StabilizationJob job(fake.env,
                             {media_of(fake.root() / "clip.mp4", "00:00:10.00"),
                              (fake.root() / "steady.mp4").string(), Parameters{}},
                             cancel, observer, nullptr);
        EXPECT_FALSE(job.run());
        EXPECT_TRUE(test::child_processes().empty()) << "no converter left";
    }
    const auto runs = fake.runs();
    // The cancelled job ran three converters (the listing, then two stretches together) and left
    // no converter, job folder or target behind.
    ASSERT_EQ(runs.size(), 3u) << "the listing, then two stretches at once";
    EXPECT_TRUE(fake.runtime_entries().empty()) << "the job's folder is gone";
    EXPECT_FALSE(fs::exists(fake.root() / "steady.mp4"));
}

TEST(SplitAnalysis, AFailingStretchFailsTheJobWithItsReason)
{
    FakeConverter fake;
    // The stretch whose command holds -ss fails with one line and exit status 1, while the other
    // sleeps. The job must end the sleeper and report the failing stretch's line.
    fake.script(listing_script() +
                "on -ss\nout [mov @ 0x5613] stream 0, offset 0x30: partial file\\n\nexit 1\n" +
                "on vidstabdetect\n" + progress + "sleep 300\nexit 0\n");
    fake.env.analysis_runs = 2;
    std::atomic<bool> cancel{false};
    Observer observer;
    std::string code;
    {
        StabilizationJob job(fake.env,
                             {media_of(fake.root() / "clip.mp4", "00:00:10.00"),
                              (fake.root() / "steady.mp4").string(), Parameters{}},
                             cancel, observer, nullptr);
        EXPECT_FALSE(job.run());
        EXPECT_EQ(job.code(), "[mov @ 0x5613] stream 0, offset 0x30: partial file");
        EXPECT_TRUE(test::child_processes().empty()) << "the other stretch was ended";
    }
    // The other stretch may have been ended before it could log its start.
    const auto runs = fake.runs();
    EXPECT_GE(runs.size(), 2u);
    // No run may carry the transform filter, so a failed analysis stops the job before the
    // transform.
    for (const auto& run : runs)
        for (const auto& arg : run.argv)
            EXPECT_EQ(arg.find("vidstabtransform"), std::string::npos) << "no transform";
    EXPECT_LE(runs.size(), 3u) << "no second try";
    EXPECT_TRUE(fake.runtime_entries().empty());
}

} // namespace
} // namespace calm
