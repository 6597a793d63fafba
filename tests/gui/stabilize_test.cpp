// The whole job with Debian's real converter on clips the tests make.

#include "child.h"
#include "core/media/probe.h"
#include "fake_converter.h"
#include "gui/fix.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "run_program.h"
#include "shaky_clip.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;

// A program folder whose converter is the real one.
struct RealRig
{
    test::FakeConverter folder{false};
    MediaInfo media;
    SaveDialogState save;
    std::atomic<bool> cancel_flag{true};
    // Read through the lambda below each time a job asks for its parameters, so a test may change
    // it between two fixes, as stabilized does.
    Parameters parameters;
    // Raised by the job's success callback; stabilized sets it back to zero after each job, so
    // each check counts one job only.
    int successes = 0;
    // The dialog is built from folder.env, media, save, cancel_flag, parameters and successes, and
    // members are initialised in the order they are declared, so each of them must stay above this
    // line; moved below it, the dialog would be handed members not yet built.
    ProgressDialog progress{folder.env,
                            JobInputs{media, save, cancel_flag, [this] { return parameters; },
                                      [this] { ++successes; }}};
    fs::path clip = folder.root() / "clips/shaky.mp4";
    // Tests compare the listing of this folder exactly, so any file a job leaves here beside its
    // target fails them.
    fs::path out = folder.root() / "out";

    // A constructor cannot stop the test, so every step runs even after a failure; made and loaded
    // keep the outcome, and each test checks both before it uses the rig.
    explicit RealRig(const test::ClipSpec& shape = {})
    {
        // Done before the clip is probed, since the probe is given folder.env.
        folder.use_real_converter();
        fs::create_directories(clip.parent_path());
        fs::create_directories(out);
        std::string log;
        // The log of the clip's making is shown only if the making fails.
        made = test::make_shaky_clip(clip, shape, &log);
        EXPECT_TRUE(made) << log;
        std::string code;
        loaded = probe_media(code, clip.string(), media, folder.env);
        EXPECT_TRUE(loaded) << code;
        // Set after the probe has filled media, so that whatever the probe wrote, media names the
        // clip the job is to read.
        media.filename = clip.string();
    }

    void fix(const std::string& target)
    {
        // Queued before the job starts, since the job asks for its target through the fake dialogs
        // and takes this answer.
        folder.dialogs.save_answers.push_back(target);
        FixContext context{folder.env, nullptr, media, save, cancel_flag, progress};
        run_fix(context);
        // Lets what the job left on the event loop arrive before the test looks at the gauge, the
        // messages and the folder.
        QCoreApplication::processEvents();
    }

    // Names only, as the tests compare them to exact lists.
    std::vector<std::string> out_files() const { return test::file_names_in(out); }

    // Puts the real converter behind a script that logs each command line.
    void log_converter_runs()
    {
        fs::remove(folder.converter());
        // The script appends its arguments as one line to converter_log, then replaces itself with
        // the real ffmpeg on the same arguments, so the job still sees that converter's output and
        // exit status.
        test::write_file(folder.converter(), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                                 converter_log.string() + "'\nexec '" +
                                                 test::ffmpeg_path() + "' \"$@\"\n");
        // Permissions are replaced, not added to: the owner gets read, write and the execute bit
        // the freshly written file lacked.
        fs::permissions(folder.converter(), fs::perms::owner_all);
    }

    // The passes the converter ran since the last call, in order.
    std::vector<std::string> passes_run()
    {
        std::vector<std::string> passes;
        std::istringstream in(test::read_file(converter_log));
        // A line counts by the filter it names; lines naming neither filter, such as a probe, are
        // left out.
        for (std::string line; std::getline(in, line);) {
            if (line.find("vidstabdetect=") != std::string::npos)
                passes.push_back("analysis");
            else if (line.find("vidstabtransform=") != std::string::npos)
                passes.push_back("transform");
        }
        // Removing the log makes the next call report only the runs after this one; the script's
        // >> starts a new log.
        fs::remove(converter_log);
        return passes;
    }

    fs::path converter_log = folder.root() / "converter.log";
    // Both stay false until the constructor sets them.
    bool made = false;
    bool loaded = false;
};

TEST(Stabilize, TheOutputIsAtLeastTwiceAsSteady)
{
    RealRig rig;
    ASSERT_TRUE(rig.made && rig.loaded);
    const fs::path target = rig.out / "steady.mp4";
    rig.fix(target.string());

    // The first message, if any, is shown with the failure to tell why the job did not succeed.
    EXPECT_EQ(rig.successes, 1) << (rig.folder.dialogs.messages.empty()
                                        ? std::string()
                                        : rig.folder.dialogs.messages[0].text);
    EXPECT_TRUE(rig.folder.dialogs.messages.empty());
    EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100);
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"}) << "calm.trf is gone";
    // The job must leave no converter running.
    EXPECT_TRUE(test::child_processes().empty());

    const auto before = test::probe_video(rig.clip);
    const auto after = test::probe_video(target);
    ASSERT_GT(before.fps, 0);
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.height, 240);
    // Frame counts may differ by one, and durations by one frame's time, 0.04 s at 25 frames a
    // second.
    EXPECT_LE(std::abs(after.frames - before.frames), 1);
    EXPECT_LE(std::abs(after.duration - before.duration), 1 / before.fps);

    // Each file is read at its own size, so a changed size shows in the checks above rather than
    // here.
    const auto shaky = test::read_frames(rig.clip, before.width, before.height);
    const auto steady = test::read_frames(target, after.width, after.height);
    const double motion_before = test::mean_global_motion(shaky);
    const double motion_after = test::mean_global_motion(steady);
    const double change_before = test::mean_frame_difference(shaky);
    const double change_after = test::mean_frame_difference(steady);
    RecordProperty("motion_before", std::to_string(motion_before));
    RecordProperty("motion_after", std::to_string(motion_after));
    std::printf("global motion %.2f -> %.2f px, frame difference %.2f -> %.2f\n", motion_before,
                motion_after, change_before, change_after);
    // Without enough shake in the source, the halving below would prove nothing.
    EXPECT_GT(motion_before, 4.0) << "the clip must be shaky to show anything";
    // Written as products so no division is needed: a motion of 6.0 px before allows at most 3.0
    // after, and the mean frame difference must halve the same way.
    EXPECT_LE(2 * motion_after, motion_before);
    EXPECT_LE(2 * change_after, change_before);
}

TEST(Stabilize, FixAnalysesAClipInStretchesAtOnceOnAMachineWithCores)
{
    RealRig rig({320, 240, 25, 6, 6, 0});
    ASSERT_TRUE(rig.made && rig.loaded);
    // Set after the rig is built and before the fix, so the job analyses the clip as two
    // stretches.
    rig.folder.env.analysis_runs = 2;
    // From here on each converter run is logged, so passes_run sees the job's runs and not the
    // probe the rig ran at its start.
    rig.log_converter_runs();
    const fs::path target = rig.out / "steady.mp4";
    rig.fix(target.string());

    EXPECT_EQ(rig.successes, 1);
    EXPECT_TRUE(rig.folder.dialogs.messages.empty());
    EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100);
    // Two stretches analysed, then one transform over their joined analysis, with no third
    // analysis of the whole clip.
    EXPECT_EQ(rig.passes_run(), (std::vector<std::string>{"analysis", "analysis", "transform"}));
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"});
    // The runtime folder holds nothing once the job is over.
    EXPECT_TRUE(rig.folder.runtime_entries().empty()) << "the stretches' files went with the job";
    EXPECT_TRUE(test::child_processes().empty());
    const auto shaky = test::read_frames(rig.clip, 320, 240);
    const auto steady = test::read_frames(target, 320, 240);
    EXPECT_LE(2 * test::mean_global_motion(steady), test::mean_global_motion(shaky));
}

TEST(Stabilize, ARefusedTransformPassLeavesTheTargetAsItWas)
{
    RealRig rig;
    ASSERT_TRUE(rig.made && rig.loaded);
    const fs::path target = rig.out / "steady.mp4";
    // Known content, so any write to the target shows.
    test::write_file(target, "precious");
    // The queued yes answers the job's question through the fake dialogs, so the run goes on to
    // the converter, which refuses the smoothing.
    rig.folder.dialogs.answers.push_back(true);
    rig.parameters.smoothing = "abc"; // only a settings file can bring this
    rig.fix(target.string());

    EXPECT_EQ(rig.successes, 0);
    ASSERT_EQ(rig.folder.dialogs.messages.size(), 1u);
    const auto& box = rig.folder.dialogs.messages[0];
    // The message starts with the clip's name between ### marks and a carriage return, and goes on
    // with the converter's complaint.
    const std::string head = "### " + rig.clip.string() + " ### \r";
    EXPECT_EQ(box.text.substr(0, head.size()), head);
    EXPECT_NE(box.text.find("smoothing=abc"), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Error!");
    // The box belongs to the progress dialog.
    EXPECT_EQ(box.owner, &rig.progress);
    // The failed pass left the target's bytes as they were and wrote no other file beside it.
    EXPECT_EQ(test::read_file(target), "precious");
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"});
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(Stabilize, AnOddFrameSizeIsCroppedToEven)
{
    test::ClipSpec shape;
    shape.height = 241;
    RealRig rig(shape);
    ASSERT_TRUE(rig.made && rig.loaded);
    // The probe reports the odd height as the source has it.
    ASSERT_EQ(rig.media.height, "241");
    const fs::path target = rig.out / "steady.mp4";
    rig.fix(target.string());

    EXPECT_EQ(rig.successes, 1) << (rig.folder.dialogs.messages.empty()
                                        ? std::string()
                                        : rig.folder.dialogs.messages[0].text);
    const auto after = test::probe_video(target);
    EXPECT_EQ(after.width, 320);
    // The odd row is cropped away, not padded to 242; the width stays.
    EXPECT_EQ(after.height, 240);
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"});
}

// Runs a whole job with the given options and reads the output's frames.
test::Frames stabilized(RealRig& rig, const Parameters& parameters, const char* name)
{
    // Read by the rig's lambda when the job asks, so this job runs with these options.
    rig.parameters = parameters;
    const fs::path target = rig.out / name;
    rig.fix(target.string());
    EXPECT_EQ(rig.successes, 1) << name << ": "
                                << (rig.folder.dialogs.messages.empty()
                                        ? std::string()
                                        : rig.folder.dialogs.messages[0].text);
    // Set back so the next call's check counts its own job and its failure text shows its own
    // message.
    rig.successes = 0;
    rig.folder.dialogs.messages.clear();
    // Frames are read at the size the output reports, so a wrong size fails the checks above but
    // still yields frames.
    const auto facts = test::probe_video(target);
    EXPECT_EQ(facts.width, 320) << name;
    EXPECT_EQ(facts.height, 240) << name;
    return test::read_frames(target, facts.width, facts.height);
}

TEST(Stabilize, TheTripodHoldsAStillSceneWhereSmoothingFollowsTheDrift)
{
    test::ClipSpec shape;
    // A 2 s clip with a sway of 12, which must leave smoothing a drift to follow.
    shape.seconds = 2;
    shape.sway = 12;
    RealRig rig(shape);
    ASSERT_TRUE(rig.made && rig.loaded);
    Parameters tripod;
    tripod.tripod = true;
    const double drift_smoothed =
        test::mean_offset_from_first(stabilized(rig, Parameters{}, "smoothed.mp4"));
    const double drift_tripod = test::mean_offset_from_first(stabilized(rig, tripod, "tripod.mp4"));
    // tripod stays true, so this run checks the steady path with the tripod held.
    tripod.camera_path = CameraPath::steady;
    const double drift_steady_tripod =
        test::mean_offset_from_first(stabilized(rig, tripod, "steady-tripod.mp4"));
    // The source's own offset, printed only for comparison.
    const double drift_before =
        test::mean_offset_from_first(test::read_frames(rig.clip, shape.width, shape.height));
    std::printf("offset from the first frame: shaky %.2f, smoothed %.2f, tripod %.2f px\n",
                drift_before, drift_smoothed, drift_tripod);
    EXPECT_GT(drift_smoothed, 4.0) << "smoothing alone follows the slow drift";
    // The tripod's offset must be at most half of smoothing's: smoothing at 5.0 px allows the
    // tripod 2.5 at most, and the next check asks under 2.0.
    EXPECT_LE(2 * drift_tripod, drift_smoothed);
    EXPECT_LT(drift_tripod, 2.0) << "the tripod holds the first view";
    EXPECT_LT(drift_steady_tripod, 2.0) << "on the steady path too";
}

// The converter's grey frames, whole, for comparing two outputs.
std::string decoded(const fs::path& file)
{
    // Only errors go to stderr; the frames go to stdout as raw video, so two outputs compare equal
    // only when every decoded byte matches.
    return test::run_program(test::ffmpeg_path(),
                             {"-v", "error", "-i", file.string(), "-f", "rawvideo", "-"})
        .out;
}

TEST(Stabilize, TheSteadyPathIsSteadierThanVidStabsSmoothingAndTheSameFromFix)
{
    test::ClipSpec shape;
    shape.seconds = 4;
    shape.wobble = 10;
    RealRig rig(shape);
    ASSERT_TRUE(rig.made && rig.loaded);
    Parameters steady;
    steady.camera_path = CameraPath::steady;
    const auto shaky = test::read_frames(rig.clip, shape.width, shape.height);
    const double motion_before = test::mean_global_motion(shaky);
    const double motion_vidstab =
        test::mean_global_motion(stabilized(rig, Parameters{}, "vidstab.mp4"));
    const double motion_steady = test::mean_global_motion(stabilized(rig, steady, "window.mp4"));
    std::printf("global motion: shaky %.2f, vid.stab's smoothing %.2f, steady path %.2f px\n",
                motion_before, motion_vidstab, motion_steady);
    // vid.stab's smoothing must leave motion for the steady path to beat, or the halving below
    // shows nothing.
    EXPECT_GT(motion_vidstab, 0.5) << "the clip must leave vid.stab something to show";
    EXPECT_LE(2 * motion_steady, motion_vidstab);

    // `calmora --fix --path steady` plans the same path and runs the same
    // commands, from a settings folder of its own that holds the defaults.
    const fs::path home = rig.folder.root() / "fix-home";
    // The command-line run gets config, cache and runtime folders of its own under fix-home, so it
    // reads none of the rig's settings and keeps the defaults.
    for (const char* sub : {"config", "cache", "run"})
        fs::create_directories(home / sub);
    // The runtime folder is limited to its owner, as the XDG base directory rules ask of it.
    fs::permissions(home / "run", fs::perms::owner_all);
    // Overwritten if already set; the program started below inherits them.
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    const fs::path from_fix = rig.out / "fix.mp4";
    const auto ran = test::run_program(CALM_PROGRAM_PATH, {"--fix", "-q", "--path", "steady", "-o",
                                                           from_fix.string(), rig.clip.string()});
    // Unset before the ASSERT below, so a failed run cannot leave them set for later tests in this
    // process.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(ran.ok) << ran.err;
    // window.mp4 is the steady-path output stabilized wrote above.
    const std::string window_frames = decoded(rig.out / "window.mp4");
    // An empty decode would make the comparison below pass on two empty strings.
    EXPECT_GT(window_frames.size(), 0u);
    EXPECT_TRUE(window_frames == decoded(from_fix)) << "the window's and --fix's frames differ";
}

TEST(Stabilize, ASecondFixOfTheClipReusesItsAnalysis)
{
    RealRig rig;
    ASSERT_TRUE(rig.made && rig.loaded);
    rig.log_converter_runs();
    // The first fix has no kept analysis, so it runs both passes.
    stabilized(rig, Parameters{}, "first.mp4");
    ASSERT_EQ(rig.passes_run(), (std::vector<std::string>{"analysis", "transform"}));

    // Only the smoothing changed: the kept analysis serves the transform pass.
    Parameters smoother;
    smoother.smoothing = "20";
    // Only the smoothing differs from the first job.
    const auto steady = stabilized(rig, smoother, "smoother.mp4");
    EXPECT_EQ(rig.passes_run(), std::vector<std::string>{"transform"});
    // The gauge still reaches 100 though the analysis was skipped.
    EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100);
    const auto shaky = test::read_frames(rig.clip, 320, 240);
    const double motion_before = test::mean_global_motion(shaky);
    const double motion_after = test::mean_global_motion(steady);
    std::printf("global motion %.2f -> %.2f px from the kept analysis\n", motion_before,
                motion_after);
    EXPECT_GT(motion_before, 4.0) << "the clip must be shaky to show anything";
    EXPECT_LE(2 * motion_after, motion_before);
    // So does it for the steady path, planned from it.
    Parameters steady_path = smoother;
    // Copied from smoother, so only the camera path changes and the kept analysis still fits.
    steady_path.camera_path = CameraPath::steady;
    stabilized(rig, steady_path, "steady.mp4");
    EXPECT_EQ(rig.passes_run(), std::vector<std::string>{"transform"});
    // Three targets and nothing else: the kept analysis is not in this folder.
    EXPECT_EQ(rig.out_files(),
              (std::vector<std::string>{"first.mp4", "smoother.mp4", "steady.mp4"}));

    // A change in what the analysis looks at makes it run again.
    const struct
    {
        const char* shows;
        std::function<void(Parameters&)> change;
    } cases[] = {
        {"another shakiness", [](Parameters& p) { p.shakiness = "8"; }},
        {"the tripod", [](Parameters& p) { p.tripod = true; }},
        {"another accuracy", [](Parameters& p) { p.accuracy = "9"; }},
    };
    for (const auto& c : cases) {
        // Each case starts from smoother and changes one thing, so the analysis it runs comes from
        // that change.
        Parameters changed = smoother;
        c.change(changed);
        // The temporary string lives until this statement ends, which covers the whole call that
        // uses name.
        stabilized(rig, changed, (std::string(c.shows) + ".mp4").c_str());
        EXPECT_EQ(rig.passes_run(), (std::vector<std::string>{"analysis", "transform"})) << c.shows;
    }
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(Stabilize, BlackBordersShowOnlyWhenAskedForWithoutAutomaticZoom)
{
    test::ClipSpec shape;
    shape.seconds = 2;
    RealRig rig(shape);
    ASSERT_TRUE(rig.made && rig.loaded);
    // vid.stab smears the edge into the first 20 pixels of a border before
    // its fill shows, more than this shake uncovers; a zoom out makes every
    // border wider than that.
    Parameters keep;
    keep.optzoom = AutoZoom::off;
    keep.zoom = "-20";
    // A copy of keep, so only the border setting differs between the two outputs.
    Parameters black = keep;
    black.crop = Borders::black;
    const auto kept = stabilized(rig, keep, "keep.mp4");
    const auto blacked = stabilized(rig, black, "black.mp4");
    ASSERT_FALSE(kept.luma.empty());
    // Both outputs have the same number of frames, so their counts compare directly.
    ASSERT_EQ(kept.luma.size(), blacked.luma.size());
    const int with_black = test::frames_with_black_edge(blacked);
    const int with_kept = test::frames_with_black_edge(kept);
    std::printf("frames with a black edge of %zu: black %d, keep %d\n", kept.luma.size(),
                with_black, with_kept);
    // At least half the frames: with 50 frames, 25 or more must show a black edge.
    EXPECT_GE(2 * with_black, static_cast<int>(blacked.luma.size()))
        << "most frames show the black";
    EXPECT_EQ(with_kept, 0);
    // The source has no black edge, so any edge found in black.mp4 came from the job.
    EXPECT_EQ(test::frames_with_black_edge(test::read_frames(rig.clip, 320, 240)), 0)
        << "the clip itself has none";
}

} // namespace
} // namespace calm
