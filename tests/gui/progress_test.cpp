/*
 * Tests the steadying job that run_fix drives through ProgressDialog against a scripted fake
 * converter. The job runs an analysis pass (vidstabdetect, writing calm.trf), a transform pass
 * (vidstabtransform), and, where a cover exists, a cover step, then checks the steadied copy. Rig
 * plays the main window's side. Each test scripts the converter, calls fix with the save dialog's
 * answer, then reads the run log, the boxes shown, the target's folder, the job folder under the
 * runtime folder, the analyses kept in the cache folder, and the gauge and label. Timers owned by
 * the dialog, polled during fix, cancel jobs, start rival jobs or sample the window mid-job.
 */
#include "child.h"
#include "core/job/target.h"
#include "core/media/media_streams.h"
#include "core/text/path_name.h"
#include "fake_converter.h"
#include "gui/fix.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "test_system.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::child_processes;

// The main window's side of a job: the media record, the save dialog, the
// cancel flag, the parameters and the success report, around the real
// progress window and the fake converter.
struct Rig
{
    // Declared first: the dialog below and the two folder paths are built from it, and members are
    // initialised in declaration order.
    test::FakeConverter fake;
    // Owner of the boxes with which Fix refuses before any job starts.
    QWidget main_window;
    MediaInfo media;
    SaveDialogState save;
    // Starts true so a test can tell Fix cleared it; refusals leave it true and a cancel sets it
    // again.
    std::atomic<bool> cancel_flag{true}; // Fix clears it
    Parameters parameters;
    int successes = 0;
    // The lambdas read parameters and bump successes when called, not when built, so a test that
    // edits rig.parameters between fixes changes the next job.
    ProgressDialog progress{fake.env,
                            JobInputs{media, save, cancel_flag, [this] { return parameters; },
                                      [this] { ++successes; }}};
    fs::path clips = fake.root() / "clips";
    fs::path out = fake.root() / "out dir";

    // Gives the job a real source file and a media record that agree with the copy check in
    // script(): 320x240 and ten seconds.
    Rig()
    {
        fs::create_directories(clips);
        fs::create_directories(out);
        test::write_file(source(), "source video");
        media.filename = source();
        // Ten seconds is what every gauge value derives from: the analysis fills 0 to 50 and the
        // transform 50 to 100, so 00:00:05.00 reads 25 in the analysis and 75 in the transform.
        media.duration = "00:00:10.00";
        media.videobitrate = "4500";
        media.width = "320";
        media.height = "240";
    }

    std::string source() const { return (clips / "shaky clip.mp4").string(); }
    std::string target(const std::string& name = "steady.mp4") const
    {
        return (out / name).string();
    }

    // Presses Fix, the save dialog answering name; returns once the job and
    // its clean-up have run.
    void fix(const std::optional<std::string>& name)
    {
        // Queued before run_fix, which asks the fake save dialog for its answer.
        fake.dialogs.save_answers.push_back(name);
        FixContext context{fake.env, &main_window, media, save, cancel_flag, progress};
        run_fix(context);
        // Lets events the finished job left queued be handled before the caller reads the window.
        QCoreApplication::processEvents();
    }

    // Clicks Cancel (or presses Esc) once when() holds, checking while the job runs.
    void cancel_when(std::function<bool()> when, bool by_escape = false)
    {
        // Parented to the dialog so it goes with the rig; it fires every 5 ms only while the event
        // loop turns inside fix.
        auto* poll = new QTimer(&progress);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, when, by_escape] {
            if (!when())
                return;
            // Stopped first so the cancel is sent once, however long the job takes to end.
            poll->stop();
            if (by_escape) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&progress, &esc);
            } else {
                child<QPushButton>(progress, "cancel_button")->click();
            }
        });
        poll->start(5);
    }

    std::vector<std::string> out_files() const { return test::file_names_in(out); }

    std::string label() const
    {
        return child<QLabel>(progress, "step_label")->text().toStdString();
    }
    std::string failure_box(const std::string& code) const
    {
        // The text of the job's failure box: the source between ### marks, a carriage return, then
        // the reason; the reason may be empty.
        return "### " + source() + " ### \r" + code;
    }
};

std::string progress_line(const std::string& time)
{
    // A converter status line that carries frame=, size= and time= and ends with a carriage
    // return. The job takes its progress from time= only on such whole lines.
    return "out frame=   10 fps=0.0 q=-0.0 size=N/A time=" + time + " bitrate=N/A speed=2x\\r\n";
}

// The passes, and the check of the steadied copy of a clip of `frames`
// frames: the progress lines count 10.
std::string script(const std::string& analysis, const std::string& transform, int frames = 10,
                   const std::string& more_streams = "")
{
    // The copy check rule answers the last run. Each pass's rule is chosen by the filter name in
    // its arguments.
    return test::copy_check_rule(frames, "320x240", "00:00:10.00", more_streams) +
           "on vidstabdetect\n" + analysis + "on vidstabtransform\n" + transform;
}

// The analysis file of a clip of `frames` frames, whole.
std::string whole_analysis(int frames)
{
    return "write calm.trf " + test::whole_transforms(frames) + "\n";
}

const std::string good_analysis = progress_line("00:00:05.00") + "sleep 30\n" +
                                  progress_line("00:00:10.00") + whole_analysis(10) + "exit 0\n";
// Same reports for the transform, which leaves its output file before ending with status 0.
const std::string good_transform = progress_line("00:00:05.00") + "sleep 30\n" +
                                   progress_line("00:00:10.00") + "touch-last\nexit 0\n";

// The user was asked before a file was replaced; one that appears while the
// job runs (another program, another copy of this one) never was.
TEST(Job, ATargetThatAppearsWhileTheJobRunsIsNotReplaced)
{
    Rig rig;
    // The transform leaves its output and then waits 300 ms, long enough for the poll below to
    // plant a file at the target.
    rig.fake.script(script(good_analysis, progress_line("00:00:05.00") + "touch-last\nsleep 300\n" +
                                              progress_line("00:00:10.00") + "exit 0\n"));
    auto* poll = new QTimer(&rig.progress);
    QObject::connect(poll, &QTimer::timeout, poll, [&rig, poll] {
        // The transform's converter writes beside the target.
        if (rig.out_files().empty())
            return;
        poll->stop();
        test::write_file(rig.target(), "someone else's");
    });
    poll->start(5);
    rig.fix(rig.target());

    EXPECT_EQ(rig.successes, 0);
    EXPECT_EQ(rig.fake.dialogs.message_texts(),
              std::vector<std::string>{rig.failure_box(
                  rig.target() + " appeared while the job ran and was not replaced")});
    EXPECT_EQ(test::read_file(rig.target()), "someone else's");
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"});
    // The job folder is removed on this failure too.
    EXPECT_TRUE(rig.fake.runtime_entries().empty());
    EXPECT_TRUE(child_processes().empty());
}

TEST(Job, WritesTheTargetWithBothPassesInItsFolder)
{
    Rig rig;
    rig.fake.script(script(good_analysis, good_transform));
    rig.fix(rig.target());

    EXPECT_EQ(rig.successes, 1);
    EXPECT_TRUE(rig.fake.dialogs.messages.empty());
    EXPECT_FALSE(rig.cancel_flag);
    const auto runs = rig.fake.runs();
    // Analysis, transform, then the check of the steadied copy.
    ASSERT_EQ(runs.size(), 3u);
    // calm.trf is written and read in a private folder of the job, which is
    // gone once the job is over.
    const fs::path job_folder = runs[0].cwd;
    // The job folder sits directly under the runtime folder.
    EXPECT_EQ(job_folder.parent_path().string() + "/", rig.fake.env.runtime_folder);
    EXPECT_EQ(job_folder.filename().string().rfind("calmora-job-", 0), 0u) << job_folder;
    for (const auto& run : runs) {
        EXPECT_EQ(fs::path(run.cwd), job_folder) << "both passes and the check meet in one folder";
        EXPECT_EQ(run.argv.at(0), rig.fake.converter());
    }
    EXPECT_EQ(runs[0].argv.at(2), rig.source());
    EXPECT_EQ(runs[1].argv.at(2), rig.source());
    // The steadied copy is checked before it becomes the target: its first
    // stream's packets counted, nothing decoded.
    EXPECT_EQ(runs[2].argv, (std::vector<std::string>{
                                rig.fake.converter(), "-i", runs[1].argv.back(), "-map", "0:0",
                                "-map_metadata", "-1", "-c", "copy", "-f", "null", "-"}));
    // The result names calm.trf without a folder, so it lands in the job folder each run has as
    // its working folder.
    EXPECT_EQ(runs[0].argv.at(5),
              "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm.trf");
    // The converter writes beside the target under another name of the same type.
    const fs::path written = runs[1].argv.back();
    EXPECT_EQ(written.parent_path(), rig.out);
    EXPECT_EQ(written.extension(), ".mp4");
    EXPECT_NE(written, fs::path(rig.target()));
    EXPECT_EQ(runs[1].argv.at(3), "-c:a") << "same type: audio copied";

    // The temporary output was renamed to the target; the fake writes "fake output" into the files
    // it leaves.
    EXPECT_EQ(test::read_file(rig.target()), "fake output\n");
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"})
        << "the temporary file is gone";
    EXPECT_TRUE(rig.fake.runtime_entries().empty()) << "the job folder is gone";
    // After 00:00:10.00 in the transform: 50 + 10 / 10 × 50 = 100.
    EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100);
    EXPECT_EQ(rig.label(), "Process 00:00:10.00 ......");
    EXPECT_FALSE(rig.progress.isVisible());
    EXPECT_TRUE(child_processes().empty());
}

TEST(Job, LeavesTheTargetsFolderAsItWasButForTheTarget)
{
    // A failing transform still leaves its temporary output, so both ends show nothing but the
    // target is ever added.
    const struct
    {
        const char* shows;
        std::string transform;
        int successes;
    } cases[] = {
        {"a job that succeeds", good_transform, 1},
        {"a job that fails", progress_line("00:00:05.00") + "touch-last\nexit 1\n", 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        // A file of the user's that happens to bear the transforms file's name.
        test::write_file(rig.out / "calm.trf", "the user's own\n\x01");
        rig.fake.script(script(good_analysis, c.transform));
        rig.fix(rig.target());

        EXPECT_EQ(rig.successes, c.successes) << c.shows;
        EXPECT_EQ(test::read_file(rig.out / "calm.trf"), "the user's own\n\x01") << c.shows;
        // out_files lists names in sorted order, calm.trf before steady.mp4.
        const auto want = c.successes ? std::vector<std::string>{"calm.trf", "steady.mp4"}
                                      : std::vector<std::string>{"calm.trf"};
        EXPECT_EQ(rig.out_files(), want) << c.shows;
        EXPECT_TRUE(rig.fake.runtime_entries().empty()) << c.shows;
    }
}

TEST(Job, TwoJobsIntoOneFolderAtOnceBothSucceed)
{
    Rig first;
    Rig second;
    // The sleep holds the first job in its transform pass while the second runs.
    const std::string slow_transform = progress_line("00:00:05.00") + "sleep 300\n" +
                                       progress_line("00:00:10.00") + "touch-last\nexit 0\n";
    first.fake.script(script(good_analysis, slow_transform));
    second.fake.script(script(good_analysis, good_transform));
    // The second job runs whole while the first one's transform pass runs.
    bool second_ran = false;
    auto* poll = new QTimer(&first.progress);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        // A label starting with "Process" means the first job's transform pass is running.
        if (first.label().rfind("Process", 0) != 0)
            return;
        poll->stop();
        // The whole second job, with its own fake, dialog and job folder, runs inside this timer
        // callback, nested in the first fix.
        second.fix((first.out / "other.mp4").string());
        second_ran = true;
    });
    poll->start(5);
    first.fix(first.target());

    ASSERT_TRUE(second_ran);
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_TRUE(first.fake.dialogs.messages.empty());
    EXPECT_TRUE(second.fake.dialogs.messages.empty());
    EXPECT_EQ(test::read_file(first.target()), "fake output\n");
    EXPECT_EQ(test::read_file(first.out / "other.mp4"), "fake output\n");
    EXPECT_EQ(first.out_files(), (std::vector<std::string>{"other.mp4", "steady.mp4"}));
    const auto a = first.fake.runs();
    const auto b = second.fake.runs();
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(a[0].cwd, a[1].cwd);
    EXPECT_EQ(b[0].cwd, b[1].cwd);
    EXPECT_NE(a[0].cwd, b[0].cwd) << "each job reads its own transforms";
}

TEST(Job, HandlesTheConvertersOutputChunkByChunk)
{
    struct Case
    {
        const char* shows;
        std::string analysis;
        std::string transform;
        std::size_t runs;
        // An empty code is a failure whose box carries no reason; nothing means success.
        std::optional<std::string> code; // nothing: success
        int gauge;
        std::string label;
        // The check reports this many frames for the steadied copy.
        int frames = 10; // as the analysis counted them
    };
    // Prints no progress line, so each case's gauge and label come from its analysis alone.
    const std::string quiet_transform = "touch-last\nexit 0\n";
    // Gauges below are the analysis half: 00:00:02.00 gives 2 / 10 × 50 = 10, 00:00:10.20 gives
    // 51, and a time before zero is held at 0. In the transform, 00:00:30.00 is held at 100 and
    // -00:00:01.00 gives 50 − 5 = 45. When neither pass shows a whole progress line, the job fails
    // with an empty reason after two runs. The last line of the unreadable-times case never ends
    // with a carriage return, so its 00:00:09.00 moves nothing and the gauge stays at 4 s: 20.
    const Case cases[] = {
        {"a failure text split across two reads ends the job",
         progress_line("00:00:02.00") + "out x.mp4: No su\nsleep 50\nout ch file or directory\\n\n"
                                        "hang\n",
         good_transform, 1, "No such file", 10, "Analyze 00:00:02.00 ......"},
        {"both failure texts: the assertion wins",
         "out No such file\\nAssertion failed!\\n\nexit 0\n", good_transform, 1,
         "Assertion failed!", 0, ""},
        {"glibc's assertion split across two reads",
         "out ffmpeg: frameinfo.c:38: vsFrameInfoInit: Assert\nsleep 50\n"
         "out ion `width%2==0 && height%2==0' failed.\\n\nsignal 6\n",
         good_transform, 1, "Assertion failed!", 0, ""},
        {"a clip's only progress line split over two reads: the output is kept",
         "out frame=1 size=N/A \nsleep 50\nout time=00:00:05.00 bitrate=N/A\\r\n" +
             whole_analysis(1) + "exit 0\n",
         quiet_transform, 3, std::nullopt, 25, "Analyze 00:00:05.00 ......", 1},
        {"size= on a line before is no progress line",
         "out frame=1 size=N/A\\r\nsleep 50\nout time=00:00:05.00 bitrate=N/A\\r\n" +
             whole_analysis(1) + "exit 0\n",
         quiet_transform, 2, "", 0, ""},
        {"a time beyond the duration shows more than half in the analysis",
         progress_line("00:00:10.20") + whole_analysis(10) + "exit 0\n", quiet_transform, 3,
         std::nullopt, 51, "Analyze 00:00:10.20 ......"},
        {"the transform pass is held at 100", good_analysis,
         progress_line("00:00:30.00") + "touch-last\nexit 0\n", 3, std::nullopt, 100,
         "Process 00:00:30.00 ......"},
        {"a negative time is held at 0 in the analysis",
         progress_line("-00:00:30.00") + whole_analysis(10) + "exit 0\n", quiet_transform, 3,
         std::nullopt, 0, "Analyze -00:00:30.00 ......"},
        {"a negative time takes its half off 50 in the transform", good_analysis,
         progress_line("-00:00:01.00") + "touch-last\nexit 0\n", 3, std::nullopt, 45,
         "Process -00:00:01.00 ......"},
        {"unreadable times are skipped and the job goes on",
         progress_line("00:00:04.00") + "sleep 30\n" + progress_line("N/A") + "sleep 30\n" +
             whole_analysis(10) + "out frame=2 size=N/A time=00:00:09.00 bitr\nexit 0\n",
         quiet_transform, 3, std::nullopt, 20, "Analyze 00:00:04.00 ......"},
        {"an unreadable time is no progress line",
         progress_line("N/A") + whole_analysis(10) + "exit 0\n", quiet_transform, 2, "", 0, ""},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fake.script(script(c.analysis, c.transform, c.frames));
        rig.fix(rig.target());
        // One run means the failure text ended the job, even against a converter scripted to hang,
        // and no transform started.
        EXPECT_EQ(rig.fake.runs().size(), c.runs) << c.shows;
        if (c.code) {
            EXPECT_EQ(rig.successes, 0) << c.shows;
            EXPECT_EQ(rig.fake.dialogs.message_texts(),
                      std::vector<std::string>{rig.failure_box(*c.code)})
                << c.shows;
            EXPECT_FALSE(fs::exists(rig.target())) << c.shows;
        } else {
            EXPECT_EQ(rig.successes, 1) << c.shows;
            EXPECT_TRUE(rig.fake.dialogs.messages.empty()) << c.shows;
            EXPECT_TRUE(fs::exists(rig.target())) << c.shows;
        }
        EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), c.gauge) << c.shows;
        EXPECT_EQ(rig.label(), c.label) << c.shows;
        // No converter outlives the job, whatever ended it.
        EXPECT_TRUE(child_processes().empty()) << c.shows;
    }
}

TEST(Job, AConverterEndingWithAnErrorStatusFailsTheJob)
{
    struct Case
    {
        const char* shows;
        std::string analysis;
        std::string transform;
        std::size_t runs;
        std::string code;
    };
    const Case cases[] = {
        {"a transform pass that cannot write, after a good analysis", good_analysis,
         "touch-last\nout Output #0, mp4, to 'x.mp4':\\n\nout x.mp4: Permission denied\\n\n"
         "exit 1\n",
         2, "x.mp4: Permission denied"},
        {"a failed analysis starts no transform pass",
         progress_line("00:00:05.00") + "out calm.trf: Read-only file system\\n\nexit 1\n",
         good_transform, 1, "calm.trf: Read-only file system"},
        {"a converter killed by a signal", good_analysis,
         progress_line("00:00:05.00") + "signal 9\n", 2, test::killed_converter_status()},
    };
    for (const auto& c : cases) {
        Rig rig;
        // The user agrees below to replace this file; it must still hold its old contents after
        // each failure.
        test::write_file(rig.target(), "precious");
        rig.fake.dialogs.answers.push_back(true);
        rig.fake.script(script(c.analysis, c.transform));
        rig.fix(rig.target());

        EXPECT_EQ(rig.successes, 0) << c.shows;
        EXPECT_EQ(rig.fake.runs().size(), c.runs) << c.shows;
        ASSERT_EQ(rig.fake.dialogs.messages.size(), 1u) << c.shows;
        const auto& box = rig.fake.dialogs.messages[0];
        // The reason is the converter's last line that names the fault, not the lines before it.
        EXPECT_EQ(box.text, rig.failure_box(c.code)) << c.shows;
        EXPECT_EQ(box.caption, "Error!") << c.shows;
        EXPECT_EQ(box.icon, Icon::error) << c.shows;
        EXPECT_EQ(box.owner, &rig.progress) << c.shows;
        EXPECT_EQ(test::read_file(rig.target()), "precious") << c.shows;
        // Only the earlier target is left; the failed transform's temporary output is gone.
        EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"}) << c.shows;
        EXPECT_TRUE(rig.fake.runtime_entries().empty()) << c.shows << ": the job folder is gone";
        EXPECT_TRUE(child_processes().empty()) << c.shows;
    }
}

TEST(Job, CancelInEitherPassLeavesNothingBehind)
{
    struct Case
    {
        const char* shows;
        std::string analysis;
        std::string transform;
        std::string label_word;
        std::size_t runs;
        bool by_escape;
    };
    // Leaves partial output and hangs until the job kills it.
    const std::string hanging_transform = progress_line("00:00:05.00") + "touch-last\nhang\n";
    const Case cases[] = {
        {"cancel in the analysis: no transform pass",
         progress_line("00:00:05.00") + whole_analysis(10) + "hang\n", good_transform, "Analyze", 1,
         false},
        {"cancel in the transform: the part written is removed", good_analysis, hanging_transform,
         "Process", 2, false},
        {"Esc means Cancel", good_analysis, hanging_transform, "Process", 2, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        test::write_file(rig.target(), "precious");
        rig.fake.dialogs.answers.push_back(true);
        rig.fake.script(script(c.analysis, c.transform));
        // Cancels once the label shows the named pass has begun reporting.
        rig.cancel_when([&] { return rig.label().rfind(c.label_word, 0) == 0; }, c.by_escape);
        rig.fix(rig.target());

        // Cancel sets the flag the job watches.
        EXPECT_TRUE(rig.cancel_flag) << c.shows;
        EXPECT_EQ(rig.successes, 0) << c.shows;
        // A cancelled job ends without a box.
        EXPECT_TRUE(rig.fake.dialogs.messages.empty()) << c.shows;
        EXPECT_EQ(rig.fake.runs().size(), c.runs) << c.shows;
        EXPECT_TRUE(child_processes().empty()) << c.shows;
        EXPECT_EQ(test::read_file(rig.target()), "precious") << c.shows;
        EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"})
            << c.shows << ": the partial output is gone";
        EXPECT_TRUE(rig.fake.runtime_entries().empty()) << c.shows << ": the job folder is gone";
        EXPECT_FALSE(rig.progress.isVisible()) << c.shows;
    }
}

// The cover as the check of the steadied copy finds it.
const std::string cover_line = "  Stream #0:1: Video: png, rgb24(pc), 64x64 (attached pic)\\n";

// A source with a cover, into MP4: a third converter copies the transformed
// file and the cover into a second temporary file, which becomes the target.
TEST(Job, TheCoverStepEndsTheJobWithinTheTransformsShare)
{
    struct Case
    {
        const char* shows;
        std::string cover;
        bool cancel;
        std::optional<std::string> code; // nothing: success
    };
    // The cover step prints a progress line at 00:00:05.00, yet the gauge below must still read
    // 100 from the transform's end.
    const Case cases[] = {
        // It writes nothing, so an empty target shows whose output was kept.
        {"its output becomes the target; its progress moves no gauge",
         progress_line("00:00:05.00") + "exit 0\n", false, std::nullopt},
        {"its failure is the job's, with its reason",
         "touch-last\nout [mp4 @ 0x5601] Could not find tag for codec png in stream #1\\n\n"
         "out Conversion failed!\\n\nexit 1\n",
         false, "[mp4 @ 0x5601] Could not find tag for codec png in stream #1"},
        {"Cancel ends it", "touch-last\nhang\n", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        Rig rig;
        // The clip's second stream is an attached picture, which makes the job add a cover step
        // after the transform.
        rig.media.streams =
            parse_media_streams("Input #0, mov, from 'a':\n"
                                "  Stream #0:0: Video: h264 (High), yuv420p, 320x240\n"
                                "  Stream #0:1: Video: png, rgb24(pc), 64x64 (attached pic)\n");
        rig.fake.script(script(good_analysis, good_transform, 10, cover_line) +
                        "on attached_pic\n" + c.cover);
        if (c.cancel)
            rig.cancel_when([&] { return rig.fake.runs().size() == 3; });
        rig.fix(rig.target());

        const auto runs = rig.fake.runs();
        // Success adds the check as a fourth run; failure and cancel stop at the cover step.
        ASSERT_EQ(runs.size(), !c.code && !c.cancel ? 4u : 3u) << "the check runs last";
        const auto& argv = runs[2].argv;
        ASSERT_GT(argv.size(), 5u);
        EXPECT_EQ(argv[1], "-i");
        // The cover step reads the transform's temporary output first and the source second, for
        // its cover, and writes a second temporary file beside the target.
        EXPECT_TRUE(is_temporary_output_name(fs::path(argv[2]).filename().string()));
        EXPECT_EQ(argv[4], rig.source());
        EXPECT_EQ(fs::path(argv.back()).parent_path(), rig.out);
        EXPECT_NE(argv.back(), argv[2]);
        EXPECT_TRUE(child_processes().empty());
        EXPECT_TRUE(rig.fake.runtime_entries().empty()) << "the job folder is gone";
        if (!c.code && !c.cancel) {
            EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100);
            EXPECT_EQ(rig.successes, 1);
            EXPECT_TRUE(rig.fake.dialogs.messages.empty());
            EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mp4"});
            // The cover step writes nothing, so an empty target proves its file, not the
            // transform's, became the target.
            EXPECT_EQ(test::read_file(rig.target()), "");
            EXPECT_EQ(rig.label(), "Process 00:00:10.00 ......");
            continue;
        }
        EXPECT_EQ(rig.successes, 0);
        // Neither the transform's temporary file nor the cover step's is left.
        EXPECT_TRUE(rig.out_files().empty()) << "neither temporary file is left";
        EXPECT_EQ(rig.fake.dialogs.message_texts(),
                  c.code ? std::vector<std::string>{rig.failure_box(*c.code)}
                         : std::vector<std::string>{});
    }
}

// Into MKV the picture is first copied out into the job's folder, where the
// converter that attaches it finds it.
TEST(Job, AnMkvTargetAttachesTheCoverCopiedOutFirst)
{
    // Runs: analysis, transform, the picture copied out, the attaching run, then the check.
    Rig rig;
    rig.media.streams =
        parse_media_streams("Input #0, mov, from 'a':\n"
                            "  Stream #0:0: Video: h264 (High), yuv420p, 320x240\n"
                            "  Stream #0:1: Video: png, rgb24(pc), 64x64 (attached pic)\n");
    // The attaching run ends well only if cover.png holds what the copying run left in its working
    // folder.
    rig.fake.script(script(good_analysis, good_transform, 10, cover_line) +
                    "on image2\ntouch-last\nexit 0\n" +
                    "on mimetype\nexpect cover.png fake output\\n\ntouch-last\nexit 0\n");
    rig.fix(rig.target("steady.mkv"));

    EXPECT_EQ(rig.successes, 1) << rig.fake.dialogs.message_texts().at(0);
    const auto runs = rig.fake.runs();
    ASSERT_EQ(runs.size(), 5u);
    // The copying run's output and the attaching run's cover.png are the same file in the job
    // folder.
    EXPECT_EQ(fs::path(runs[2].argv.back()).lexically_normal(),
              (fs::path(runs[3].cwd) / "cover.png").lexically_normal());
    EXPECT_EQ(rig.out_files(), std::vector<std::string>{"steady.mkv"});
    EXPECT_TRUE(rig.fake.runtime_entries().empty()) << "the picture went with the job folder";
}

TEST(Job, TheDurationDecidesOnlyTheGauge)
{
    struct Case
    {
        const char* shows;
        std::string duration;
        std::size_t runs;
        std::vector<std::string> messages; // after the failure box
    };
    const Case cases[] = {
        {"a zero duration skips every update, both passes run", "00:00:00.00", 2, {}},
        {"a duration that is no number stops before the first pass",
         "00:00:ab",
         0,
         {"'ab' is not a valid floating point value."}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.media.duration = c.duration;
        rig.fake.script(script(good_analysis, good_transform));
        rig.fix(rig.target());
        EXPECT_EQ(rig.fake.runs().size(), c.runs) << c.shows;
        auto expected = c.messages;
        expected.insert(expected.begin(), rig.failure_box(""));
        EXPECT_EQ(rig.fake.dialogs.message_texts(), expected) << c.shows;
        // Neither case moves the gauge from 0.
        EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 0) << c.shows;
        // Nothing is written beside the target in either case.
        EXPECT_EQ(rig.out_files(), std::vector<std::string>{}) << c.shows;
        EXPECT_FALSE(rig.progress.isVisible()) << c.shows;
    }
}

TEST(Job, ASecondJobStartsClean)
{
    Rig rig;
    rig.fake.script(script(good_analysis, progress_line("00:00:05.00") + "hang\n"));
    rig.cancel_when([&] { return rig.label().rfind("Process", 0) == 0; });
    rig.fix(rig.target());
    ASSERT_TRUE(rig.cancel_flag);
    // Cancelled during the transform at 00:00:05.00: 50 + 25 = 75.
    ASSERT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 75);

    // Converters that print nothing: only a clean start reports this as a failure
    // with an empty code, leaving the gauge at 0 and the label empty.
    rig.fake.script(script(whole_analysis(10) + "exit 0\n", "touch-last\nexit 0\n"));
    rig.fix(rig.target());
    EXPECT_FALSE(rig.cancel_flag);
    EXPECT_EQ(rig.successes, 0);
    EXPECT_EQ(rig.fake.dialogs.message_texts(), std::vector<std::string>{rig.failure_box("")});
    EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 0);
    EXPECT_EQ(rig.label(), "");

    rig.fake.script(script(good_analysis, good_transform));
    rig.fix(rig.target("again.mp4"));
    EXPECT_EQ(rig.successes, 1);
    // The box from the silent job is still recorded; the third job added none.
    EXPECT_EQ(rig.fake.dialogs.messages.size(), 1u);
}

// Transforms as an analysis pass writes them, and a transform pass that ends
// well only when it finds exactly these in its working folder.
const std::string motions = test::whole_transforms(10);
// Analysis that writes the whole ten-frame transforms after two reports.
const std::string writing_analysis = progress_line("00:00:05.00") + "sleep 30\n" +
                                     progress_line("00:00:10.00") + "write calm.trf " + motions +
                                     "\nexit 0\n";
// A transform that ends well only on exactly these transforms; its 150 ms sleep keeps it long
// enough for samplers to see its reports.
const std::string reading_transform = "expect calm.trf " + motions + "\n" +
                                      progress_line("00:00:05.00") + "sleep 150\n" +
                                      progress_line("00:00:10.00") + "touch-last\nexit 0\n";

// The passes the fake converter ran since its log was cleared, in order.
std::vector<std::string> passes_run(const Rig& rig)
{
    // Runs fall into the analysis, transform or check by their arguments; any other run appears as
    // its arguments joined, so a mismatch prints what actually ran.
    std::vector<std::string> passes;
    for (const auto& run : rig.fake.runs()) {
        std::string joined;
        for (const auto& a : run.argv)
            joined += a + " ";
        passes.push_back(joined.find("vidstabdetect=") != std::string::npos      ? "analysis"
                         : joined.find("vidstabtransform=") != std::string::npos ? "transform"
                         : joined.find("-map_metadata -1 -c copy") != std::string::npos ? "check"
                                                                                        : joined);
    }
    return passes;
}

const std::vector<std::string> both_passes{"analysis", "transform", "check"};
const std::vector<std::string> transform_only{"transform", "check"};

// The transforms files kept in the user's cache folder.
std::vector<fs::path> kept_transforms(const Rig& rig)
{
    std::vector<fs::path> kept;
    // With the error_code overload, a cache folder not yet made gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(as_path(rig.fake.env.cache_folder), ec))
        if (e.path().extension() == ".trf")
            kept.push_back(e.path());
    return kept;
}

// What the progress window shows, each time it changes while jobs run.
struct Steps
{
    // A 1 ms timer owned by the dialog samples the label and gauge while the job runs.
    explicit Steps(Rig& rig) : rig(rig)
    {
        auto* poll = new QTimer(&rig.progress);
        QObject::connect(poll, &QTimer::timeout, poll, [this] { sample(); });
        poll->start(1);
    }
    void sample()
    {
        const std::pair<std::string, int> now{rig.label(),
                                              child<Gauge>(rig.progress, "gauge")->progress()};
        // Empty labels are skipped and only changes kept, so repeated samples of one state
        // collapse into one entry.
        if (!now.first.empty() && (seen.empty() || seen.back() != now))
            seen.push_back(now);
    }
    Rig& rig;
    std::vector<std::pair<std::string, int>> seen;
};

TEST(Job, ASecondFixWithTheSameAnalysisRunsTheTransformPassAlone)
{
    // The first fix runs both passes and keeps one analysis in the cache folder.
    Rig rig;
    rig.fake.script(script(writing_analysis, reading_transform));
    rig.fix(rig.target());
    ASSERT_EQ(rig.successes, 1) << testing::PrintToString(rig.fake.dialogs.message_texts());
    ASSERT_EQ(passes_run(rig), both_passes);
    ASSERT_EQ(kept_transforms(rig).size(), 1u);

    // Nothing but what follows the analysis changes.
    rig.fake.clear_log();
    // Only parameters the transform uses are changed, so the kept analysis still fits.
    rig.parameters.smoothing = "20";
    rig.parameters.zoom = "5";
    rig.parameters.optzoom = AutoZoom::off;
    rig.parameters.crop = Borders::black;
    Steps steps(rig);
    rig.fix(rig.target("again.mp4"));
    // Catches the final state in case the timer did not fire after the last change.
    steps.sample();

    EXPECT_EQ(rig.successes, 2) << testing::PrintToString(rig.fake.dialogs.message_texts());
    EXPECT_EQ(passes_run(rig), transform_only);
    const auto runs = rig.fake.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(std::any_of(runs[0].argv.begin(), runs[0].argv.end(), [](const std::string& a) {
        return a.find("smoothing=20:") != std::string::npos;
    })) << testing::PrintToString(runs[0].argv);
    // The transform alone still runs in a fresh job folder under the runtime folder.
    EXPECT_EQ(fs::path(runs[0].cwd).parent_path().string() + "/", rig.fake.env.runtime_folder);
    EXPECT_EQ(test::read_file(rig.target("again.mp4")), "fake output\n");
    // The transform alone spans the gauge: half the clip is half the gauge.
    EXPECT_EQ(steps.seen,
              (std::vector<std::pair<std::string, int>>{{"Process 00:00:05.00 ......", 50},
                                                        {"Process 00:00:10.00 ......", 100}}));
    EXPECT_TRUE(rig.fake.runtime_entries().empty()) << "the job folder is gone";
    EXPECT_EQ(rig.out_files(), (std::vector<std::string>{"again.mp4", "steady.mp4"}));
    EXPECT_EQ(kept_transforms(rig).size(), 1u);
    EXPECT_TRUE(child_processes().empty());
}

// A user called Jürgen, a clip named in French: every folder the job
// touches (the clip's, the target's, its own job folder, the kept analyses)
// carries letters outside ASCII, and a second Fix finds the kept analysis.
TEST(Job, NamesOutsideAsciiReachEveryFolderWhole)
{
    // The user's folder and the clip's name carry UTF-8 bytes outside ASCII; paths move through
    // as_path and path_text.
    Rig rig;
    const fs::path home = rig.fake.root() / as_path("J\xC3\xBCrgen \xE6\x97\xA5");
    fs::create_directories(home / "tmp");
    rig.fake.env.runtime_folder = path_text(home / "tmp") + "/";
    rig.fake.env.cache_folder = path_text(home / "cache") + "/";
    rig.media.filename = path_text(home / as_path("\xC3\xA9t\xC3\xA9.mp4"));
    test::write_file(as_path(rig.media.filename), "source video");
    const std::string target = path_text(home / as_path("\xC3\xA9t\xC3\xA9 steady.mp4"));
    rig.fake.script(script(writing_analysis, reading_transform));

    // First pass: no kept analysis, so both passes run. Second: the kept one is found and the
    // transform runs alone.
    for (const auto& passes : {both_passes, transform_only}) {
        SCOPED_TRACE(passes.size());
        rig.fake.clear_log();
        // Removing the target first keeps the replace question out of both runs.
        fs::remove(as_path(target));
        rig.fix(target);
        ASSERT_EQ(rig.fake.dialogs.message_texts(), std::vector<std::string>{});
        EXPECT_EQ(passes_run(rig), passes);
        const auto runs = rig.fake.runs();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // The check reads the steadied copy, the passes the clip.
            const bool check = i + 1 == runs.size();
            // Each run's input is the clip except the last, the check, which reads the steadied
            // copy.
            EXPECT_EQ(runs[i].argv.at(2) == rig.media.filename, !check) << i;
            EXPECT_EQ(path_text(as_path(runs[i].cwd).parent_path()) + "/",
                      rig.fake.env.runtime_folder);
        }
        EXPECT_EQ(test::read_file(as_path(target)), "fake output\n");
    }
    EXPECT_EQ(rig.successes, 2);
    EXPECT_EQ(kept_transforms(rig).size(), 1u);
    // Every job folder is removed.
    EXPECT_TRUE(fs::is_empty(home / "tmp")) << "the job folders are gone";
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(home))
        left.push_back(path_text(e.path().filename()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cache", "tmp", "\xC3\xA9t\xC3\xA9 steady.mp4",
                                              "\xC3\xA9t\xC3\xA9.mp4"}))
        << "no temporary output left beside the target";
    EXPECT_TRUE(child_processes().empty());
}

// Writes a kept transforms file's size into its entry's key file, as the
// cache recorded it when it kept the file.
void record_kept_size(const fs::path& kept, std::uintmax_t size)
{
    // The key file shares the first 16 characters of the kept file's name. The number after
    // "\nsize " up to the next newline is replaced, so "…\nsize 1234\n…" with size 900 becomes
    // "…\nsize 900\n…".
    const std::string name = kept.filename().string();
    const fs::path key_file = kept.parent_path() / (name.substr(0, 16) + ".key");
    const std::string text = test::read_file(key_file);
    const auto at = text.find("\nsize ") + 6;
    const auto end = text.find('\n', at);
    test::write_file(key_file, text.substr(0, at) + std::to_string(size) + text.substr(end));
}

TEST(Job, ADamagedKeptAnalysisIsRunAgain)
{
    const struct
    {
        // Every kind of damage must make the next fix run the analysis again instead of reusing
        // the kept file.
        const char* shows;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"cut short", [](const fs::path& p) { fs::resize_file(p, 9); }},
        {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }},
        {"grown", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "more"; }},
        {"gone", [](const fs::path& p) { fs::remove(p); }},
        // As a full disk left it when it was kept, its size recorded as it was.
        {"cut off in the middle of a line when it was kept",
         [](const fs::path& p) {
             // Five bytes short, and the key file agrees, so only reading the contents shows the
             // damage.
             const auto cut = test::read_file(p).size() - 5;
             fs::resize_file(p, cut);
             record_kept_size(p, cut);
         }},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fake.script(script(writing_analysis, reading_transform));
        rig.fix(rig.target());
        const auto kept = kept_transforms(rig);
        ASSERT_EQ(kept.size(), 1u) << c.shows;
        c.damage(kept[0]);

        rig.fake.clear_log();
        // A transform-only change: with a sound kept analysis the transform would run alone.
        rig.parameters.smoothing = "20";
        rig.fix(rig.target("again.mp4"));
        // The transform pass ends well only on the whole transforms.
        EXPECT_EQ(rig.successes, 2)
            << c.shows << testing::PrintToString(rig.fake.dialogs.message_texts());
        EXPECT_TRUE(rig.fake.dialogs.messages.empty()) << c.shows;
        EXPECT_EQ(passes_run(rig), both_passes) << c.shows;
        EXPECT_EQ(test::read_file(rig.target("again.mp4")), "fake output\n") << c.shows;
        EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 100) << c.shows;

        // The fresh analysis took the damaged one's place.
        rig.fake.clear_log();
        // With no change since the second fix, the fresh analysis is reused.
        rig.fix(rig.target("third.mp4"));
        EXPECT_EQ(rig.successes, 3) << c.shows;
        EXPECT_EQ(passes_run(rig), transform_only) << c.shows;
        EXPECT_EQ(kept_transforms(rig).size(), 1u) << c.shows;
    }
}

TEST(Job, AnAnalysisThatDidNotEndWellIsNotKept)
{
    // Reports progress and writes a whole analysis, and the cases then end the pass badly.
    const std::string started = progress_line("00:00:05.00") + "write calm.trf " + motions + "\n";
    const struct
    {
        const char* shows;
        std::string analysis;
        bool cancel;
        int successes;
        // Left empty where the reason is not checked.
        std::string says = {}; // the reason shown, where it is checked
    } cases[] = {
        {"an error status", started + "exit 1\n", false, 0},
        {"a failure text", started + "out x.mp4: No such file or directory\\n\nexit 0\n", false, 0},
        {"killed by a signal", started + "signal 9\n", false, 0},
        {"cancelled", started + "hang\n", true, 0},
        {"no progress shown, though the transform pass saved the job",
         "write calm.trf " + motions + "\nexit 0\n", false, 1},
        {"cut off in the middle of a line, as on a full disk",
         progress_line("00:00:10.00") + "write calm.trf " + motions.substr(0, motions.size() - 9) +
             "\nexit 0\n",
         false, 0,
         "The analysis failed: the analysis file is cut off or damaged (a full disk loses its "
         "end this way)"},
        {"a frame short of the clip's",
         progress_line("00:00:10.00") + whole_analysis(9) + "exit 0\n", false, 0,
         "The analysis failed: the analysis file holds 9 frames of the clip's 10 (a full disk "
         "loses its end this way)"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fake.script(script(c.analysis, reading_transform));
        if (c.cancel)
            rig.cancel_when([&] { return rig.label().rfind("Analyze", 0) == 0; });
        rig.fix(rig.target());
        EXPECT_EQ(rig.successes, c.successes) << c.shows;
        if (!c.says.empty()) {
            EXPECT_EQ(rig.fake.dialogs.message_texts(),
                      std::vector<std::string>{rig.failure_box(c.says)});
            // A damaged analysis stops the job before the transform pass.
            EXPECT_EQ(passes_run(rig), std::vector<std::string>{"analysis"}) << "no transform";
        }
        EXPECT_EQ(rig.cancel_flag.load(), c.cancel) << c.shows;
        // In every case no analysis is kept, including the one saved only by its transform pass.
        EXPECT_TRUE(kept_transforms(rig).empty()) << c.shows;

        rig.fake.clear_log();
        rig.fake.dialogs.messages.clear();
        // The retry runs both passes, which shows nothing was kept.
        rig.fake.script(script(writing_analysis, reading_transform));
        rig.fix(rig.target("again.mp4"));
        EXPECT_EQ(rig.successes, c.successes + 1) << c.shows;
        EXPECT_TRUE(rig.fake.dialogs.messages.empty()) << c.shows;
        EXPECT_EQ(passes_run(rig), both_passes) << c.shows;
        EXPECT_EQ(kept_transforms(rig).size(), 1u) << c.shows;
        EXPECT_TRUE(child_processes().empty()) << c.shows;
    }
}

// Records the caption each time the window is shown and each time it changes.
struct Captions final : QObject
{
    // The filter records the caption at each Show event, while the signal records each caption
    // change with the label at that moment.
    explicit Captions(Rig& rig) : rig(rig)
    {
        rig.progress.installEventFilter(this);
        QObject::connect(&rig.progress, &QWidget::windowTitleChanged, this,
                         [this](const QString& title) {
                             changes.push_back({this->rig.label(), title.toStdString()});
                         });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            at_show.push_back(rig.progress.windowTitle().toStdString());
        // Returning false lets the Show event go on to the dialog.
        return false;
    }
    Rig& rig;
    std::vector<std::string> at_show;
    std::vector<std::pair<std::string, std::string>> changes; // the label then, the caption
};

// The first report at 1 s is followed 2.2 s later by the last at 5 s, past the 2 s an estimate
// needs.
TEST(ProgressWindow, TheCaptionShowsTheTimeLeftOnceItCanBeEstimated)
{
    Rig rig;
    Captions captions(rig);
    // Reports spread over more than the 2 s an estimate needs.
    const std::string slow_analysis =
        progress_line("00:00:01.00") + "sleep 700\n" + progress_line("00:00:02.00") +
        "sleep 700\n" + progress_line("00:00:03.00") + "sleep 700\n" +
        progress_line("00:00:04.00") + "sleep 100\n" + progress_line("00:00:05.00") +
        "write calm.trf " + motions + "\nexit 0\n";
    rig.fake.script(script(slow_analysis, reading_transform));
    rig.fix(rig.target());
    ASSERT_EQ(rig.successes, 1) << testing::PrintToString(rig.fake.dialogs.message_texts());

    const std::regex estimate("about [1-9][0-9]* (s|min) left");
    // The caption is empty when the window first shows.
    EXPECT_EQ(captions.at_show, std::vector<std::string>{""});
    bool estimated = false;
    for (const auto& [label, caption] : captions.changes) {
        if (caption.empty())
            continue;
        estimated = true;
        EXPECT_TRUE(std::regex_match(caption, estimate)) << caption;
        // An estimate needs at least two reports, so none may appear while the label still shows
        // the first.
        EXPECT_NE(label, "Analyze 00:00:01.00 ......") << "one report gives no rate";
    }
    EXPECT_TRUE(estimated) << testing::PrintToString(captions.changes);

    // The next job starts without the last one's estimate, and its transform
    // pass alone reports over too short a time for one.
    captions.changes.clear();
    rig.fake.clear_log();
    rig.parameters.smoothing = "20";
    rig.fix(rig.target("again.mp4"));
    ASSERT_EQ(rig.successes, 2);
    ASSERT_EQ(passes_run(rig), transform_only);
    // The second showing starts with an empty caption too.
    EXPECT_EQ(captions.at_show, (std::vector<std::string>{"", ""}));
    // The transform's reports span 150 ms, too short for an estimate, so the caption ends empty.
    EXPECT_EQ(rig.progress.windowTitle().toStdString(), "");
}

TEST(Fix, RefusesWithoutTouchingTheJob)
{
    struct Case
    {
        const char* shows;
        // prepare readies the rig for the case and returns what the save dialog answers.
        std::function<std::optional<std::string>(Rig&)> prepare; // gives the save answer
        std::optional<std::string> message;
        bool save_dialog_shown;
        std::optional<std::string> question;
    };
    // No video and a missing source are refused before the save dialog; the rest are refused after
    // it.
    const Case cases[] = {
        {"no video loaded",
         [](Rig& r) {
             r.media.clear();
             return std::optional<std::string>(r.target());
         },
         "Please load file at first!", false, std::nullopt},
        {"the source is gone",
         [](Rig& r) {
             fs::remove(r.source());
             return std::optional<std::string>(r.target());
         },
         "Can not locate the source file: ", false, std::nullopt},
        {"the save dialog cancelled", [](Rig&) { return std::optional<std::string>(); },
         std::nullopt, true, std::nullopt},
        {"the source itself", [](Rig& r) { return std::optional<std::string>(r.source()); },
         "The target file name is as same as source file", true, std::nullopt},
        {"a link to the source",
         [](Rig& r) {
             test::make_another_name(r.source(), r.target("link.mp4"));
             return std::optional<std::string>(r.target("link.mp4"));
         },
         "The target file name is as same as source file", true, std::nullopt},
        {"another path to the source",
         [](Rig& r) {
             return std::optional<std::string>(
                 (r.out / ".." / "clips" / "shaky clip.mp4").string());
         },
         "The target file name is as same as source file", true, std::nullopt},
        {"an existing target not to be replaced",
         [](Rig& r) {
             test::write_file(r.target(), "precious");
             return std::optional<std::string>(r.target());
         },
         std::nullopt, true, "already exists.\rDo you want to replace it?"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fake.script(script(good_analysis, good_transform));
        // A stale label and gauge, which a refusal must leave as they are.
        child<QLabel>(rig.progress, "step_label")->setText(QStringLiteral("old"));
        child<Gauge>(rig.progress, "gauge")->set_progress(40);
        const auto answer = c.prepare(rig);
        const std::string source = rig.media.filename;
        rig.fix(answer);

        EXPECT_TRUE(rig.fake.runs().empty()) << c.shows;
        EXPECT_TRUE(rig.cancel_flag) << c.shows << ": the flag is not touched";
        EXPECT_EQ(rig.label(), "old") << c.shows;
        EXPECT_EQ(child<Gauge>(rig.progress, "gauge")->progress(), 40) << c.shows;
        EXPECT_EQ(rig.fake.dialogs.save_seen.size(), c.save_dialog_shown ? 1u : 0u) << c.shows;
        if (c.message) {
            ASSERT_EQ(rig.fake.dialogs.messages.size(), 1u) << c.shows;
            const auto& box = rig.fake.dialogs.messages[0];
            // A message ending with a space is followed by the source's name.
            const std::string expected =
                *c.message + (c.message->back() == ' ' ? source : std::string());
            EXPECT_EQ(box.text, expected) << c.shows;
            EXPECT_EQ(box.caption, "Error") << c.shows;
            EXPECT_EQ(box.icon, Icon::error) << c.shows;
            EXPECT_EQ(box.owner, &rig.main_window) << c.shows;
        } else {
            EXPECT_TRUE(rig.fake.dialogs.messages.empty()) << c.shows;
        }
        if (c.question) {
            ASSERT_EQ(rig.fake.dialogs.questions.size(), 1u) << c.shows;
            // The question names the chosen target first.
            EXPECT_EQ(rig.fake.dialogs.questions[0].text, *answer + " " + *c.question) << c.shows;
            EXPECT_EQ(rig.fake.dialogs.questions[0].caption, "Confirm") << c.shows;
            // The answer "no" leaves the existing target untouched.
            EXPECT_EQ(test::read_file(*answer), "precious") << c.shows;
        } else {
            EXPECT_TRUE(rig.fake.dialogs.questions.empty()) << c.shows;
        }
        // The source is still there except where the case removed it or cleared the media record.
        EXPECT_TRUE(fs::exists(rig.source()) || !rig.media.loaded() ||
                    std::string(c.shows) == "the source is gone")
            << c.shows;
    }
}

TEST(Fix, PreparesTheSaveDialogAtEveryPress)
{
    Rig rig;
    rig.fake.script(script(good_analysis, good_transform));
    rig.fix(rig.target());
    ASSERT_EQ(rig.successes, 1);
    // After a job the dialog state still holds the last target.
    EXPECT_EQ(rig.save.file_name, rig.target()) << "the target stays in the dialog";
    // Changed so the next press must reset it.
    rig.save.filter_index = 2;
    rig.fix(std::nullopt);
    ASSERT_EQ(rig.fake.dialogs.save_seen.size(), 2u);
    for (const auto& seen : rig.fake.dialogs.save_seen) {
        // Each press suggests "<clip name>-steady.mp4" in the clip's folder with the first filter,
        // replacing the last target and index.
        EXPECT_EQ(seen.file_name, (rig.clips / "shaky clip-steady.mp4").string())
            << "the last target gives way to the suggestion";
        EXPECT_EQ(seen.filter_index, 0);
        EXPECT_EQ(seen.default_ext, "mp4");
        EXPECT_EQ(seen.filter.substr(0, 24), "*.MP4|*.mp4|*.AVI|*.avi|");
    }
}

} // namespace
} // namespace calm
