/*
 * Drives the main window of a started Program against a FakeConverter whose script decides, run by
 * run, what the converter prints, writes and returns. Each run's arguments are logged, so tests
 * check the exact command lines for probes, frame grabs and both stabilising passes. The fixture
 * starts the program, takes its main window and clears the log, so each test sees only its own
 * runs. Teardown requires that no child process is left. Dialog answers are queued on the
 * recording dialogs before the action that asks for them, and shown boxes are read back
 * afterwards. The live tests use the real converter on generated clips.
 */
#include "child.h"
#include "core/converter/runner.h"
#include "fake_converter.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/preview.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/image_view.h"
#include "gui/widgets/slider.h"
#include "shaky_clip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::FakeConverter;

// Builds the banner the converter prints for a clip with one video and one audio stream; the
// literal backslash-n pairs stay inside one out line of the script, while real newlines separate
// script lines.
std::string description(const std::string& duration, const std::string& size)
{
    return "out ffmpeg version fake\\n\nout Input #0, mov,mp4,m4a, from 'clip.mp4':\\n  "
           "Duration: " +
           duration +
           ", start: 0.000000, bitrate: 5123 kb/s\\n  Stream #0:0(und): Video: h264, yuv420p, " +
           size +
           " [SAR 1:1], 4987 kb/s, 29.97 fps\\n  Stream #0:1(und): Audio: aac, 48000 Hz, "
           "stereo, 128 kb/s\\n\n";
}

// A video of the given duration and frame size; previews write a frame.
std::string video(const std::string& duration = "00:01:10.52",
                  const std::string& size = "1920x1080")
{
    // Runs with -ss write a bitmap and succeed; every other run prints the description and exits
    // 1, as a real probe without an output file does, and that still loads.
    return "on -ss\nbmp\nexit 0\non *\n" + description(duration, size) + "exit 1\n";
}

class MainWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fake.script(video());
        program = start(fake.env);
        ASSERT_NE(program, nullptr);
        w = program->main.get();
        // Drops the runs made while starting, so each test counts only its own.
        fake.clear_log();
    }
    // Every test, including the hung and cancelled ones, must leave no converter child running.
    void TearDown() override { EXPECT_TRUE(test::child_processes().empty()); }

    // Keeps the logged runs whose argv holds arg as a whole element: -ss picks the frame grabs,
    // -vf the two stabilising passes.
    std::vector<test::LoggedRun> runs_with(const std::string& arg)
    {
        std::vector<test::LoggedRun> out;
        for (const auto& r : fake.runs())
            if (std::find(r.argv.begin(), r.argv.end(), arg) != r.argv.end())
                out.push_back(r);
        return out;
    }

    // Queues the path for the next open dialog, then loads through that dialog as a user would.
    void open(const std::string& path)
    {
        fake.dialogs.open_answers.push_back({path});
        w->load_video();
    }

    FakeConverter fake;
    std::unique_ptr<Program> program;
    MainWindow* w = nullptr;
};

TEST_F(MainWindowTest, LoadByDialogProbesSetsTheSliderAndShowsTheMiddleFrame)
{
    open("/videos/my clip.mp4");
    EXPECT_TRUE(fake.dialogs.messages.empty());
    ASSERT_EQ(fake.dialogs.open_seen.size(), 1u);
    EXPECT_EQ(fake.dialogs.open_seen[0].filter,
              "Video Files|*.AVI;*.MPG;*.MPEG;*.WMV;*.MP4;*.M4V;*.FLV;*.MKV;*.WEBM;*.MOV;*.VOB;"
              "*.ASF;*.TS;*.MTS;|");
    EXPECT_EQ(w->media().filename, "/videos/my clip.mp4");
    EXPECT_EQ(child<QLabel>(*w, "file_label")->text(), QStringLiteral("/videos/my clip.mp4"));
    EXPECT_EQ(child<Slider>(*w, "time_slider")->minimum(), 0);
    // The maximum is the duration in hundredths of a second: 00:01:10.52 is 70.52 s, so 7052, and
    // the value starts at the middle, 3526.
    EXPECT_EQ(child<Slider>(*w, "time_slider")->maximum(), 7052);
    EXPECT_EQ(child<Slider>(*w, "time_slider")->value(), 3526);

    const auto runs = fake.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].argv,
              (std::vector<std::string>{fake.converter(), "-i", "/videos/my clip.mp4"}));
    // Eleven arguments: the grab seeks before -i, overwrites, takes one frame and scales it to the
    // preview size.
    ASSERT_EQ(runs[1].argv.size(), 11u);
    const fs::path frame = runs[1].argv.back();
    // 00:00:35.26 is 3526 hundredths; 429x241 is the view width 429 with height 1080*429/1920 =
    // 241.3, rounded.
    EXPECT_EQ(runs[1].argv, (std::vector<std::string>{fake.converter(), "-ss", "00:00:35.26", "-i",
                                                      "/videos/my clip.mp4", "-y", "-vframes", "1",
                                                      "-s", "429x241", frame.string()}));
    // The frame lives in a private folder of this running copy, not beside the program.
    EXPECT_EQ(frame.filename(), "preview.bmp");
    // The runtime folder ends with its separator, so one is added to compare.
    EXPECT_EQ(frame.parent_path().parent_path().string() + "/", fake.env.runtime_folder);
    EXPECT_EQ(frame.parent_path().filename().string().rfind("calmora-view-", 0), 0u);
    // Only the owner may read, write or enter the preview folder.
    EXPECT_EQ(fs::status(frame.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(child<ImageView>(*w, "preview")->has_image());
    EXPECT_EQ(child<ImageView>(*w, "preview")->image().size(), QSize(429, 241));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainWindowTest, SliderMaximumFromTheDuration)
{
    // The cases share one window in order, so the zero case sees the 7053 range that the case
    // before it left.
    const struct
    {
        const char* shows;
        const char* duration;
        int maximum, value;
    } cases[] = {
        {"worked example", "00:01:10.52", 7052, 3526},
        {"odd maximum: the half is rounded down", "00:01:10.53", 7053, 3526},
        {"zero maximum keeps the previous range", "00:00:00.00", 7053, 3526},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        fake.script(video(c.duration));
        open("/v/a.mp4");
        EXPECT_EQ(child<Slider>(*w, "time_slider")->maximum(), c.maximum);
        EXPECT_EQ(child<Slider>(*w, "time_slider")->value(), c.value);
    }
}

TEST_F(MainWindowTest, DropLoadsEachVideoInOrderAndSkipsOthersSilently)
{
    // The text file is neither probed nor reported; the last video loaded stays.
    w->drop_files({"/v/a.mp4", "/v/notes.txt", "/v/b.mkv"});
    EXPECT_TRUE(fake.dialogs.messages.empty());
    EXPECT_EQ(w->media().filename, "/v/b.mkv");
    std::vector<std::string> probed;
    for (const auto& r : fake.runs())
        if (r.argv.size() == 3)
            probed.push_back(r.argv[2]);
    EXPECT_EQ(probed, (std::vector<std::string>{"/v/a.mp4", "/v/b.mkv"}));
}

TEST_F(MainWindowTest, ProbeIsTriedTwiceBeforeTheLoadFails)
{
    // Once: the first probe finds nothing, the second succeeds, no message.
    fake.script("on -ss\nbmp\nexit 0\non * once\nout garbage\\n\nexit 1\non *\n" +
                description("00:01:10.52", "1920x1080") + "exit 0\n");
    open("/v/a.mp4");
    EXPECT_TRUE(fake.dialogs.messages.empty());
    EXPECT_EQ(w->media().filename, "/v/a.mp4");

    // Twice: the box names the second code and nothing stays loaded.
    fake.script("on *\nout Duration: N/A, bitrate: N/A\\n\nexit 1\n");
    fake.clear_log();
    open("/v/b.mp4");
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(fake.dialogs.messages[0].text, "File load error! No duration!");
    // Unlike guarded's boxes, this one has no caption, and it is owned by the main window.
    EXPECT_EQ(fake.dialogs.messages[0].caption, "");
    EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::error);
    EXPECT_EQ(fake.dialogs.messages[0].owner, w);
    EXPECT_FALSE(w->media().loaded());
    // Two probes and no frame grab.
    EXPECT_EQ(fake.runs().size(), 2u);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainWindowTest, UnlistedTypeLoadsFromTheDialogButKeepsSliderAndPreview)
{
    open("/v/a.mp4");
    const QImage before = child<ImageView>(*w, "preview")->image();
    fake.clear_log();
    // A type outside the open filter still loads when chosen, but no grab runs and the slider and
    // preview keep the earlier video's state.
    open("/v/phone.3gp");
    EXPECT_EQ(w->media().filename, "/v/phone.3gp");
    EXPECT_EQ(child<Slider>(*w, "time_slider")->maximum(), 7052);
    EXPECT_EQ(runs_with("-ss").size(), 0u);
    EXPECT_EQ(child<ImageView>(*w, "preview")->image(), before);

    fake.clear_log();
    // Dropped, the same type is ignored without even a probe.
    w->drop_files({"/v/other.3gp"});
    EXPECT_TRUE(fake.runs().empty());
    EXPECT_EQ(w->media().filename, "/v/phone.3gp");
}

TEST_F(MainWindowTest, SliderGesturesGrabTheFrameAtTheirTime)
{
    // Before any load nothing runs.
    QTest::keyClick(child<Slider>(*w, "time_slider"), Qt::Key_End);
    EXPECT_TRUE(fake.runs().empty());

    open("/v/a.mp4");
    fake.clear_log();
    QTest::keyClick(child<Slider>(*w, "time_slider"), Qt::Key_End);
    QTest::keyClick(child<Slider>(*w, "time_slider"), Qt::Key_Home);
    QTest::keyClick(child<Slider>(*w, "time_slider"), Qt::Key_Home);
    const auto grabs = runs_with("-ss");
    ASSERT_EQ(grabs.size(), 3u);
    // End grabs at the maximum, 7052 = 00:01:10.52; the second Home, though the value is already
    // 0, grabs again, so a repeated time is not skipped.
    EXPECT_EQ(grabs[0].argv[2], "00:01:10.52");
    EXPECT_EQ(grabs[1].argv[2], "00:00:00.00");
    EXPECT_EQ(grabs[2].argv[2], "00:00:00.00");
}

TEST_F(MainWindowTest, NoFrameWrittenShowsNoOldFrame)
{
    open("/v/a.mp4");
    ASSERT_TRUE(child<ImageView>(*w, "preview")->has_image());
    // Another video whose grab writes nothing, as past its last frame.
    fake.script("on -ss\nexit 0\non *\n" + description("00:00:10.00", "320x240") + "exit 0\n");
    open("/v/b.mp4");
    EXPECT_TRUE(fake.dialogs.messages.empty());
    // The earlier video's frame is cleared, not kept.
    EXPECT_FALSE(child<ImageView>(*w, "preview")->has_image());
    EXPECT_FALSE(fs::exists(runs_with("-ss").back().argv.back()));
}

TEST_F(MainWindowTest, PreviewFailuresAreReportedAndTheWindowComesBack)
{
    open("/v/a.mp4");
    // Without the converter the next grab cannot start.
    fs::remove(fake.converter());
    QTest::keyClick(child<Slider>(*w, "time_slider"), Qt::Key_Right);
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(fake.dialogs.messages[0].text, "Preview error! 022");
    EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::error);
    // The window is enabled again after the failed grab.
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainWindowTest, ATurnedTrackIsPreviewedInItsShownShape)
{
    const struct
    {
        const char* shows;
        const char* rotation;
        const char* size;
    } cases[] = {
        {"a quarter turn", "-90.00", "429x763"},
        {"the other way", "90.00", "429x763"},
        {"upside down keeps the shape", "180.00", "429x241"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        fake.script("on -ss\nbmp\nexit 0\non *\nout Input #0, mov, from 'phone.mp4':\\n"
                    "  Duration: 00:00:10.00, start: 0.0, "
                    "bitrate: 900 kb/s\\n  Stream #0:0(und): Video: h264, yuv420p, 1920x1080, "
                    "25 fps\\n    Side data:\\n      displaymatrix: rotation of " +
                    std::string(c.rotation) + " degrees\\n\nexit 1\n");
        fake.clear_log();
        open("/v/phone.mp4");
        const auto grabs = runs_with("-ss");
        ASSERT_EQ(grabs.size(), 1u);
        // argv[9] is the size after -s: a quarter turn either way swaps the shape to 1080x1920, so
        // the height is 1920*429/1080 = 762.7, rounded to 763, while 180 degrees keeps 241.
        EXPECT_EQ(grabs[0].argv[9], c.size);
        // The media keeps the stored frame size; only the preview takes the turned shape.
        EXPECT_EQ(w->media().width, "1920");
        EXPECT_EQ(w->media().height, "1080");
    }
}

TEST_F(MainWindowTest, AConverterThatNeverAnswersIsEndedAndReported)
{
    // The limit is shortened so the test does not wait the real 20 s.
    fake.env.answer_limit_ms = 300;
    struct Case
    {
        const char* shows;
        std::string script;
        std::string message;
        std::size_t probes;
    };
    // A probe that hangs is ended and not retried, unlike a failing one; a grab that hangs after a
    // good probe is ended too. The reason gives the limit in seconds, so 300 ms reads 0.3 s.
    const Case cases[] = {
        {"a probe of a file that never ends, tried once",
         "on *\nout Input #0, from '/v/pipe.mp4':\\n\nhang\n",
         "File load error! the converter gave no answer within 0.3 s", 1},
        {"a preview that never ends",
         "on -ss\nhang\non *\n" + description("00:00:10.00", "320x240") + "exit 1\n",
         "Preview error! the converter gave no answer within 0.3 s", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        fake.script(c.script);
        fake.clear_log();
        fake.dialogs.messages.clear();
        open("/v/pipe.mp4");
        EXPECT_EQ(fake.dialogs.message_texts(), std::vector<std::string>{c.message});
        std::size_t probes = 0;
        for (const auto& r : fake.runs())
            probes += r.argv.size() == 3;
        EXPECT_EQ(probes, c.probes);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->busy());
        // The hung child has been ended, not left behind.
        EXPECT_TRUE(test::child_processes().empty());
    }
    EXPECT_EQ(no_answer_reason(default_answer_limit_ms),
              "the converter gave no answer within 20 s");
}

TEST_F(MainWindowTest, TheSliderKeepsTheFocusThroughEveryGrab)
{
    w->show();
    w->activateWindow();
    // Keyboard focus needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    open("/v/a.mp4");
    auto* slider = child<Slider>(*w, "time_slider");
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->rect().center());
    // The click starts a grab; the test waits for it to finish before fixing the focus on the
    // slider.
    test::wait_until([&] { return !w->busy(); });
    slider->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    fake.clear_log();

    // Each key goes where the focus is, as a user's would.
    const struct
    {
        Qt::Key key;
        int value;
    } keys[] = {{Qt::Key_Home, 0},
                {Qt::Key_End, 7052},
                {Qt::Key_Left, 7040},
                {Qt::Key_Right, 7050},
                {Qt::Key_Home, 0}};
    for (const auto& k : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k.key);
        // After each grab the focus must still be on the slider, so the next key reaches it.
        EXPECT_EQ(QApplication::focusWidget(), slider) << "after key " << k.key;
        EXPECT_EQ(slider->value(), k.value) << "after key " << k.key;
    }
    // One grab per key, the repeated Home included.
    EXPECT_EQ(runs_with("-ss").size(), 5u);
    // The Tab order is as before.
    EXPECT_EQ(slider->nextInFocusChain(), child<QWidget>(*w, "fix_button"));
    w->close();
}

TEST_F(MainWindowTest, NoFrameSizeGivesTheConversionErrorThroughTheReport)
{
    // A video stream whose line gives no frame size.
    fake.script("on *\nout Input #0, mov, from 'a.mp4':\\n  Duration: 00:00:05.00, start: 0.0, "
                "bitrate: 100 kb/s\\n"
                "  Stream #0:0: Video: h264, yuv420p, 25 fps\\n\nexit 0\n");
    open("/v/a.mp4");
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    // The empty size reaches a number conversion whose error comes through guarded, with its
    // caption and added full stop.
    EXPECT_EQ(fake.dialogs.messages[0].text, "'' is not a valid floating point value.");
    EXPECT_EQ(fake.dialogs.messages[0].caption, "Calmora");
    EXPECT_EQ(w->media().filename, "/v/a.mp4"); // stays loaded, as far as it came
    EXPECT_TRUE(w->isEnabled());

    // Dropped, the same error ends the drop without a word.
    fake.dialogs.messages.clear();
    // The first dropped file fails the same way and the drop stops there: c.mp4 is never probed
    // and no box shows.
    w->drop_files({"/v/b.mp4", "/v/c.mp4"});
    EXPECT_TRUE(fake.dialogs.messages.empty());
    EXPECT_EQ(w->media().filename, "/v/b.mp4");
}

TEST_F(MainWindowTest, DropWhileAConverterRunsIsIgnored)
{
    bool dropped_during = false;
    // The grab sleeps 200 ms before writing, so the window is still busy when the 100 ms timer
    // drops a file.
    fake.script("on -ss\nsleep 200\nbmp\nexit 0\non *\n" + description("00:00:10.00", "320x240") +
                "exit 0\n");
    QTimer::singleShot(100, [&] {
        dropped_during = w->busy();
        w->drop_files({"/v/other.mp4"});
    });
    open("/v/a.mp4");
    EXPECT_TRUE(dropped_during);
    EXPECT_EQ(w->media().filename, "/v/a.mp4");
}

// What SIGTERM and SIGINT come to: the job stops and cleans up as its Cancel
// does, and the windows go without anything left running.
TEST_F(MainWindowTest, EndingTheProgramCancelsTheJobAndClosesTheWindows)
{
    const auto source = (fake.root() / "clip.mp4").string();
    const auto target = fake.root() / "steady.mp4";
    test::write_file(source, "source video");
    w->show();
    w->drop_files({source});
    ASSERT_TRUE(w->media().loaded());
    // The analysis pass prints one progress line, creates calm.trf, then hangs, so it is still
    // running when the program is ended; other runs follow video().
    fake.script("on vidstabdetect\nout frame=   10 fps=0.0 q=-0.0 size=N/A time=00:00:05.00 "
                "bitrate=N/A speed=2x\\r\ntouch calm.trf\nhang\n" +
                video());
    fake.clear_log();

    // Polls every 5 ms until the progress window shows the Analyze step, then ends the program
    // once.
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
        const auto label = child<QLabel>(*program->progress, "step_label")->text();
        if (!program->progress->isVisible() || !label.startsWith(QStringLiteral("Analyze")))
            return;
        poll->stop();
        w->end_program();
    });
    poll->start(5);
    fake.dialogs.save_answers.push_back(target.string());
    w->fix();
    // Waits up to 2000 ms for the progress window to go.
    test::wait_until([&] { return !program->progress->isVisible(); }, 2000);
    QCoreApplication::processEvents();

    // A stopped poll proves the job reached the analysis step before the end.
    EXPECT_FALSE(poll->isActive()) << "the job never got going";
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(program->progress->isVisible());
    EXPECT_TRUE(fake.dialogs.messages.empty());
    std::vector<std::string> passes;
    for (const auto& r : fake.runs())
        for (const auto& a : r.argv)
            for (const char* filter : {"vidstabdetect", "vidstabtransform"})
                if (a.find(filter) != std::string::npos)
                    passes.push_back(filter);
    // Only the analysis pass ran, because the end came before any transform.
    EXPECT_EQ(passes, std::vector<std::string>{"vidstabdetect"}) << "no transform pass";
    EXPECT_FALSE(fs::exists(target));
    // Neither a partial target nor the transforms file is left.
    EXPECT_FALSE(fs::exists(fake.root() / "calm.trf"));

    // The loops were told to end; one turn of the main loop clears that for the next tests.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A box the close brings up (here: the settings cannot be written) must not
// keep a program that was told to end: nobody may be there to answer it.
TEST_F(MainWindowTest, EndingTheProgramIsNotHeldByABoxNobodyAnswers)
{
    w->show();
    // A folder named like the settings file makes writing it fail.
    fs::create_directories(fake.env.config_folder + "calmview.ini");
    // Every box opens a real modal dialog that nobody closes, so end_program must finish despite
    // it.
    fake.dialogs.on_message = [](const test::Shown&) {
        QDialog box; // modal, as the real message box is
        box.exec();
    };
    QTimer::singleShot(0, w, [this] { w->end_program(); });
    QCoreApplication::exec(); // the main loop, which end_program ends
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(fake.dialogs.messages.size(), 1u) << "the settings write was meant to fail";
    // The message starts with Unable to write to.
    EXPECT_EQ(fake.dialogs.messages[0].text.rfind("Unable to write to ", 0), 0u);
}

TEST_F(MainWindowTest, SuccessReportComesOnceFromItsTimer)
{
    // Starting the timer directly stands for a job that reported success.
    child<QTimer>(*w, "report_timer")->start();
    ASSERT_TRUE(test::wait_until([&] { return !fake.dialogs.messages.empty(); }));
    // Waits a further 20 ms to catch a second firing.
    QTest::qWait(20);
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(fake.dialogs.messages[0].text, "The process completed successfully!");
    EXPECT_EQ(fake.dialogs.messages[0].caption, "");
    // The success box has no caption and a warning icon.
    EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::warning);
    EXPECT_FALSE(child<QTimer>(*w, "report_timer")->isActive());
}

TEST_F(MainWindowTest, SettingsAreReadAtShowAndWrittenAtClose)
{
    const std::string beside = fake.program_folder() + "calmview.ini";
    const struct
    {
        const char* shows;
        const char* own;     // the user's file before the start, nullptr: none
        const char* earlier; // a file beside the program, nullptr: none
        const char* shakiness;
    } cases[] = {
        {"a new user: defaults", nullptr, nullptr, "5"},
        {"the user's own file", "[options]\nshakiness=7\n", nullptr, "7"},
        {"an earlier version's file carries over", nullptr, "[options]\nshakiness=8\n", "8"},
        {"the user's own file wins", "[options]\nshakiness=7\n", "[options]\nshakiness=8\n", "7"},
    };
    for (const auto& c : cases) {
        // Each case starts with neither the user's own file nor one beside the program.
        fs::remove_all(fake.root() / "home");
        fs::remove(beside);
        if (c.own) {
            fs::create_directories(fake.env.config_folder);
            test::write_file(fake.settings_file(), c.own);
        }
        if (c.earlier)
            test::write_file(beside, c.earlier);
        auto run = start(fake.env);
        ASSERT_NE(run, nullptr);
        run->main->show();
        // With no file, the defaults give shakiness 5 and accuracy 15.
        EXPECT_EQ(run->options->parameters().shakiness, c.shakiness) << c.shows;
        EXPECT_EQ(run->options->parameters().accuracy, "15") << c.shows;
        run->main->close();
        EXPECT_TRUE(fake.dialogs.messages.empty()) << c.shows;
        const auto ini = test::read_file(fake.settings_file());
        EXPECT_NE(ini.find(std::string("shakiness=") + c.shakiness), std::string::npos) << c.shows;
        EXPECT_NE(ini.find("smoothing=10"), std::string::npos) << c.shows;
        // Only the user's own file is written.
        EXPECT_EQ(fs::exists(beside), c.earlier != nullptr) << c.shows;
        if (c.earlier) {
            // The earlier file stays byte for byte as it was.
            EXPECT_EQ(test::read_file(beside), c.earlier) << c.shows;
        }
    }
}

TEST_F(MainWindowTest, BorderAndTripodSettingsReachBothPassesAndAreWrittenBack)
{
    const std::string progress =
        "out frame=   10 fps=0.0 q=-0.0 size=N/A time=00:00:05.00 bitrate=N/A speed=2x\\r\n";
    // Rules answer the copy check, the probe, the grab, the analysis pass, which writes calm.trf,
    // and the transform pass.
    fake.script(test::copy_check_rule(10, "1920x1080", "00:01:10.52",
                                      "  Stream #0:1: Audio: aac, 48000 Hz, stereo\\n") +
                "on -ss\nbmp\nexit 0\non vidstabdetect\n" + progress + "write calm.trf " +
                test::whole_transforms(10) + "\nexit 0\non vidstabtransform\n" + progress +
                "touch-last\nexit 0\n" + video());
    // Only transform options are set here; the detect options keep their defaults, as the first
    // pass shows.
    test::write_file(fake.program_folder() + "calmview.ini",
                     "[options]\nsmoothing=20\nzoom=-5\noptzoom=2\ncrop=black\ntripod=1\n");
    w->show();
    const auto source = fake.root() / "clip.mp4";
    test::write_file(source, "video");
    open(source.string());
    fake.clear_log();
    fake.dialogs.save_answers.push_back((fake.root() / "steady.mp4").string());
    w->fix();
    ASSERT_TRUE(test::wait_until([&] { return !fake.dialogs.messages.empty(); }));
    EXPECT_EQ(fake.dialogs.message_texts(),
              (std::vector<std::string>{"The process completed successfully!"}));
    const auto runs = runs_with("-vf");
    ASSERT_EQ(runs.size(), 2u);
    // The detect pass gets the default detect options plus tripod=1 from the file.
    EXPECT_EQ(runs[0].argv.at(5), "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:"
                                  "mincontrast=0.3:tripod=1:result=calm.trf");
    const auto& transform = runs[1].argv;
    ASSERT_GE(transform.size(), 2u);
    // The transform pass gets the file's smoothing, zoom, optzoom, crop and tripod, followed by a
    // fixed unsharp filter.
    EXPECT_EQ(transform.at(transform.size() - 2),
              "vidstabtransform=input=calm.trf:smoothing=20:zoom=-5:optzoom=2:crop=black:"
              "tripod=1,unsharp=5:5:1.0:5:5:0.0");

    // A change on the page is saved with the rest, into the user's own file,
    // when the main window closes.
    child<QCheckBox>(*program->options, "tripod_check")->setChecked(false);
    w->close();
    const auto ini = test::read_file(fake.env.config_folder + "calmview.ini");
    // Closing writes every option, tripod now 0, in this fixed order into the user's file in the
    // config folder.
    EXPECT_EQ(
        ini,
        "[options]\nshakiness=5\naccuracy=15\nstepsize=6\nmincontrast=0.3\n"
        "smoothing=20\nzoom=-5\noptzoom=2\ncrop=black\ntripod=0\npath=vidstab\nanalysis=full\n");
}

TEST_F(MainWindowTest, UnwritableSettingsAreReportedAndTheWindowStillCloses)
{
    const fs::path home = fake.root() / "home";
    const struct
    {
        const char* shows;
        std::function<void()> spoil;
    } cases[] = {
        {"a folder in the file's place", [&] { fs::create_directories(fake.settings_file()); }},
        {"a file in the settings folder's place",
         [&] {
             fs::create_directories(home);
             // A plain file at home/.config blocks the settings folder.
             test::write_file(home / ".config", "not a folder");
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(home);
        fake.dialogs.messages.clear();
        auto run = start(fake.env);
        ASSERT_NE(run, nullptr);
        run->main->show();
        // Spoiled after the show, so reading at the start succeeded.
        c.spoil();
        run->main->close();
        // The window closes anyway, and one box names the file with a full stop.
        EXPECT_FALSE(run->main->isVisible()) << c.shows;
        ASSERT_EQ(fake.dialogs.messages.size(), 1u) << c.shows;
        EXPECT_EQ(fake.dialogs.messages[0].text, "Unable to write to " + fake.settings_file() + ".")
            << c.shows;
    }
}

TEST_F(MainWindowTest, EachRunningCopyHasItsOwnPreviewFolderGoneAtItsEnd)
{
    open("/v/a.mp4");
    // A second running copy on the same environment.
    auto other = start(fake.env);
    ASSERT_NE(other, nullptr);
    fake.dialogs.open_answers.push_back({"/v/a.mp4"});
    other->main->load_video();
    const auto grabs = runs_with("-ss");
    ASSERT_EQ(grabs.size(), 2u);
    const fs::path mine = fs::path(grabs[0].argv.back()).parent_path();
    const fs::path theirs = fs::path(grabs[1].argv.back()).parent_path();
    // Each copy grabs into its own folder.
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(fs::is_directory(mine));
    other.reset();
    // Ending that copy removes its folder and leaves this copy's frame in place.
    EXPECT_FALSE(fs::exists(theirs)) << "gone when that copy ends";
    EXPECT_TRUE(fs::exists(grabs[0].argv.back())) << "this copy's frame stays while it runs";
    program.reset();
    // Once both copies have ended, nothing is left in the runtime folder.
    EXPECT_TRUE(fake.runtime_entries().empty());
}

TEST(Preview, FrameSizeFollowsTheViewWidth)
{
    const struct
    {
        const char* width;
        const char* height;
        long long gives;
    } cases[] = {
        {"1920", "1080", 241}, {"1080", "540", 214}, // 214.5 goes to the even neighbour
        {"1080", "1920", 763}, {"100000", "10", 0},  {"720", "405", 241},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview_height(c.width, c.height, 429), c.gives) << c.width << "x" << c.height;
    // A size that is not a number throws.
    EXPECT_THROW(preview_height("", "1080", 429), std::runtime_error);
}

TEST(MainWindowLive, LoadsARealVideoAndShowsARealFrame)
{
    FakeConverter fake;
    // Without the fake, use_real_converter points the program at the real converter.
    fs::remove(fake.converter());
    fake.use_real_converter();
    const auto clip = (fake.root() / "live clip.mp4").string();
    // Makes a two-second 320x240 test pattern with the lavfi testsrc source.
    const std::string make = std::string(CALM_FFMPEG) +
                             " -v error -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -pix_fmt "
                             "yuv420p -y '" +
                             clip + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto program = start(fake.env);
    ASSERT_NE(program, nullptr);
    fake.dialogs.open_answers.push_back({clip});
    program->main->load_video();
    EXPECT_TRUE(fake.dialogs.messages.empty());
    EXPECT_EQ(program->main->media().duration, "00:00:02.00");
    // 2.00 s gives a maximum of 200 hundredths.
    EXPECT_EQ(child<Slider>(*program->main, "time_slider")->maximum(), 200);
    ASSERT_TRUE(child<ImageView>(*program->main, "preview")->has_image());
    // 240*429/320 = 321.75, rounded to 322.
    EXPECT_EQ(child<ImageView>(*program->main, "preview")->image().size(), QSize(429, 322));
}

TEST(MainWindowLive, TheSampleClipThatComesWithTheProgramLoads)
{
    FakeConverter fake(false);
    fake.use_real_converter();
    auto program = start(fake.env);
    ASSERT_NE(program, nullptr);
    program->main->load_video_file(CALM_SAMPLE_CLIP);
    EXPECT_TRUE(fake.dialogs.messages.empty());
    EXPECT_EQ(program->main->media().duration, "00:00:04.00");
    EXPECT_EQ(program->main->media().width, "320");
    EXPECT_TRUE(child<ImageView>(*program->main, "preview")->has_image());
}

TEST(MainWindowLive, AWholeJobThroughTheRealWindowsGivesASteadierVideo)
{
    FakeConverter fake(false);
    fake.use_real_converter();
    const auto clip = fake.root() / "shaky clip.mp4";
    std::string log;
    // Makes a clip with camera shake to steady.
    ASSERT_TRUE(test::make_shaky_clip(clip, {}, &log)) << log;
    auto program = start(fake.env);
    ASSERT_NE(program, nullptr);
    MainWindow& w = *program->main;
    w.show();
    fake.dialogs.open_answers.push_back({clip.string()});
    w.load_video();
    ASSERT_TRUE(w.media().loaded());

    const auto target = fake.root() / "steady";
    fake.dialogs.save_answers.push_back(target.string()); // typed without an extension
    w.fix();
    ASSERT_TRUE(test::wait_until([&] { return !fake.dialogs.messages.empty(); }, 10000));
    EXPECT_EQ(fake.dialogs.message_texts(),
              (std::vector<std::string>{"The process completed successfully!"}));
    // The extension is added from the source's type.
    const auto output = fs::path(target.string() + ".mp4");
    ASSERT_TRUE(fs::exists(output));
    EXPECT_FALSE(fs::exists(fake.root() / "calm.trf"));
    for (const auto& entry : fake.runtime_entries())
        EXPECT_NE(entry.rfind("calmora-job-", 0), 0u) << "no job folder is left";
    const auto source = test::probe_video(clip);
    const auto steady = test::probe_video(output);
    // Durations agree within one frame at 25 fps.
    EXPECT_NEAR(steady.duration, source.duration, 1.0 / 25);
    const double before = test::mean_global_motion(test::read_frames(clip, 320, 240));
    const double after = test::mean_global_motion(test::read_frames(output, 320, 240));
    // The steadied copy must have less than half the source's mean global motion.
    EXPECT_LT(after * 2, before);
    w.close();
    EXPECT_TRUE(test::child_processes().empty());
}

} // namespace
} // namespace calm
