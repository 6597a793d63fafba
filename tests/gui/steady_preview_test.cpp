// The steady preview through the real main window: with Debian's converter
// on shaky clips the tests make, and with the fake one for what must not
// depend on timing (a converter that never ends, one that fails).

#include "child.h"
#include "core/preview/steady_loop.h"
#include "fake_converter.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/widgets/image_view.h"
#include "gui/widgets/slider.h"
#include "loop_frames.h"
#include "shaky_clip.h"
#include "steady_rig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::grab;
using test::probe;
using test::SteadyRig;

TEST(SteadyPreview, PlaysBeforeAndAfterSideBySideAndTheAfterHalfIsSteadier)
{
    SteadyRig rig(true);
    ASSERT_NE(rig.w, nullptr);
    // The button stays off until a clip is loaded.
    EXPECT_FALSE(rig.button()->isEnabled()) << "nothing loaded";
    rig.load(rig.clip);
    ASSERT_TRUE(rig.fake.dialogs.messages.empty()) << rig.fake.dialogs.messages[0].text;
    ASSERT_TRUE(rig.button()->isEnabled());
    EXPECT_EQ(rig.button()->text(), QStringLiteral("Steady preview"));
    // Left edge under the load button's, in the row of Fix and as tall.
    EXPECT_EQ(rig.button()->geometry().left(), child<QWidget>(*rig.w, "load_button")->x());
    EXPECT_EQ(rig.button()->y(), child<QWidget>(*rig.w, "fix_button")->y());
    EXPECT_EQ(rig.button()->height(), child<QWidget>(*rig.w, "fix_button")->height());

    rig.button()->click();
    // Made while the window stays usable, said over the still frame.
    EXPECT_TRUE(rig.view()->making());
    EXPECT_TRUE(rig.w->isEnabled());
    EXPECT_TRUE(child<QWidget>(*rig.w, "time_slider")->isEnabled());
    // If the loop does not play, the first message, or "not played" when none came, says why.
    ASSERT_TRUE(rig.play()) << (rig.fake.dialogs.messages.empty()
                                    ? std::string("not played")
                                    : rig.fake.dialogs.messages[0].text);

    const SteadyLoop& loop = *rig.view()->loop();
    EXPECT_EQ(loop.frames, 100) << "4 s at 25 frames a second";
    EXPECT_DOUBLE_EQ(loop.rate, 25);
    // Even width, and at most half the view, since before and after play side by side.
    EXPECT_EQ(loop.width % 2, 0);
    EXPECT_LE(loop.width, rig.view()->width() / 2);
    // Integer division from left to right rounds the 4:3 height down to even: a width of 314 gives
    // 942 / 4 = 235, then 235 / 2 * 2 = 234.
    EXPECT_EQ(loop.height, loop.width * 3 / 4 / 2 * 2);

    // The frames change as it plays.
    const int first = rig.view()->frame();
    const QImage first_after = rig.view()->after();
    // Up to 2 s for the shown frame to change; then the after image must differ from the first one
    // and from the before image.
    ASSERT_TRUE(test::wait_until([&] { return rig.view()->frame() != first; }, 2000));
    EXPECT_NE(rig.view()->after(), first_after);
    EXPECT_NE(rig.view()->before(), rig.view()->after());
    // 300 ms more of playing must have painted at least five frames.
    QTest::qWait(300);
    EXPECT_GE(rig.view()->frames_painted(), 5);

    // The half read with false is the unsteadied one and with true the steadied one; the steadied
    // must move at most half as much.
    const double before = test::mean_global_motion(test::loop_half(loop, false));
    const double after = test::mean_global_motion(test::loop_half(loop, true));
    EXPECT_GT(before, 1.0) << "the clip is shaky at this size";
    EXPECT_LE(after, before / 2) << "before " << before << ", after " << after;

    // Nothing of the loop is left on disk: its frames are in memory.
    for (const auto& entry : rig.fake.runtime_entries())
        for (const auto& name : test::file_names_in(fs::path(rig.fake.env.runtime_folder) / entry))
            EXPECT_TRUE(name == "preview.bmp" || name == "owner") << name;
}

TEST(SteadyPreview, TripodGivesAnAfterHalfThatBarelyMoves)
{
    SteadyRig rig(true, {320, 240, 25, 6, 4, 12});
    ASSERT_NE(rig.w, nullptr);
    Parameters tripod;
    tripod.tripod = true;
    // Set before the load, so the loop is made with the tripod from its first run.
    rig.program->options->set_parameters(tripod);
    rig.load(rig.clip);
    rig.button()->click();
    ASSERT_TRUE(rig.play());
    const SteadyLoop& loop = *rig.view()->loop();
    const double before = test::mean_offset_from_first(test::loop_half(loop, false));
    const double after = test::mean_offset_from_first(test::loop_half(loop, true));
    // The shaky half must move more than 2 px from its first frame, and the steady half at most a
    // fifth of that: 3.0 px before allows 0.6 after.
    EXPECT_GT(before, 2.0);
    EXPECT_LE(after, before / 5) << "before " << before << ", after " << after;
    // Frame-to-frame motion in the steady half stays at most half a pixel too.
    EXPECT_LE(test::mean_global_motion(test::loop_half(loop, true)), 0.5);
}

TEST(SteadyPreview, TheAfterHalfFollowsTheOptionsCameraPath)
{
    test::ClipSpec shape{320, 240, 25, 4, 3, 0};
    shape.wobble = 12; // a sway of under a second, which vid.stab's smoothing half keeps
    SteadyRig rig(true, shape);
    ASSERT_NE(rig.w, nullptr);
    rig.load(rig.clip);
    rig.button()->click();
    ASSERT_TRUE(rig.play());
    // The steadied half with vid.stab's smoothing, kept for comparison below.
    const double vidstab = test::mean_global_motion(test::loop_half(*rig.view()->loop(), true));

    Parameters steady;
    steady.camera_path = CameraPath::steady;
    rig.program->options->set_parameters(steady);
    // Two clicks turn the loop off and on again, making it anew with the steady camera path.
    rig.button()->click();
    rig.button()->click();
    ASSERT_TRUE(rig.play());
    const auto runs = rig.loop_runs();
    ASSERT_GE(runs.size(), 2u);
    // The last loop run reads calm-path.trf, the planned path, as its input.
    EXPECT_NE(runs.back().find("input=calm-path.trf"), std::string::npos) << runs.back();
    const double steady_motion =
        test::mean_global_motion(test::loop_half(*rig.view()->loop(), true));
    EXPECT_GT(vidstab, 0.5) << "the clip leaves vid.stab's smoothing something to show";
    EXPECT_LE(steady_motion, vidstab / 2) << "vid.stab " << vidstab << ", steady " << steady_motion;
    for (const auto& entry : rig.fake.runtime_entries())
        for (const auto& name : test::file_names_in(fs::path(rig.fake.env.runtime_folder) / entry))
            EXPECT_TRUE(name == "preview.bmp" || name == "owner") << name;
}

TEST(SteadyPreview, ASliderGestureOptionsOkAndAnotherLoadMakeTheLoopAnew)
{
    SteadyRig rig(true);
    ASSERT_NE(rig.w, nullptr);
    rig.load(rig.clip);
    auto* slider = child<Slider>(*rig.w, "time_slider");
    // The slider needs the focus for its key S to reach the steady preview.
    slider->setFocus(Qt::OtherFocusReason);
    // The key S turns it on while the slider has the focus.
    QTest::keyClick(slider, Qt::Key_S);
    ASSERT_TRUE(rig.button()->isChecked());
    ASSERT_TRUE(rig.play());
    auto runs = rig.loop_runs();
    // Two converter runs: the analysis and the transform.
    ASSERT_EQ(runs.size(), 2u);
    // The 4 s loop sits around the middle of the 6 s clip: (6 - 4) / 2 = 1 s.
    EXPECT_NE(runs[0].find("-ss 00:00:01.00 -t 00:00:04.00 "), std::string::npos) << runs[0];

    // End: the last 4 s of the 6 s clip.
    // The loop that played stops at once, and the new one is made at once:
    // no frame is grabbed first for the still beneath it.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_TRUE(rig.view()->making());
    // The old loop is dropped at once.
    EXPECT_EQ(rig.view()->loop(), nullptr) << "the old loop plays on";
    ASSERT_TRUE(rig.play());
    auto lines = rig.logged();
    // With the loop on, no still frame was grabbed for the new time.
    EXPECT_TRUE(SteadyRig::only(lines, "-vframes").empty()) << "a frame grabbed while looping";
    runs = SteadyRig::only(lines, "rawvideo");
    ASSERT_EQ(runs.size(), 2u);
    // From 6 - 4 = 2 s, the last 4 s.
    EXPECT_NE(runs[0].find("-ss 00:00:02.00 -t 00:00:04.00 "), std::string::npos) << runs[0];

    // OK in the options window makes it with the new parameters.
    rig.press_ok_with_tripod();
    EXPECT_TRUE(rig.view()->making()) << "at once after OK";
    ASSERT_TRUE(rig.play());
    // The window manager gives the main window back its activation; offscreen, the test does.
    rig.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.w));
    runs = rig.loop_runs();
    ASSERT_EQ(runs.size(), 2u);
    // Both passes have the tripod: the analysis before result=calm.trf, the transform before its
    // unsharp filter.
    EXPECT_NE(runs[0].find(":tripod=1:result=calm.trf"), std::string::npos) << runs[0];
    EXPECT_NE(runs[1].find(":tripod=1,unsharp"), std::string::npos) << runs[1];

    // Another file: its own loop, around its middle.
    const fs::path other = rig.fake.root() / "clips/other.mp4";
    // A 3 s clip, shorter than the 4 s loop.
    ASSERT_TRUE(test::make_shaky_clip(other, {320, 240, 25, 3, 6, 0}));
    rig.load(other);
    ASSERT_TRUE(rig.play());
    runs = rig.loop_runs();
    ASSERT_EQ(runs.size(), 2u);
    // The whole clip from 0, as it is shorter than a loop: 3 s at 25 frames a second make 75.
    EXPECT_NE(runs[0].find("-ss 00:00:00.00 -t 00:00:03.00 -i " + other.string()),
              std::string::npos)
        << runs[0];
    EXPECT_EQ(rig.view()->loop()->frames, 75);

    // S again turns it off; the still frame is shown again, grabbed now for
    // the slider's time.
    QTest::keyClick(slider, Qt::Key_S);
    EXPECT_FALSE(rig.button()->isChecked());
    // The loop view hides and its loop is dropped.
    EXPECT_FALSE(rig.view()->isVisible());
    EXPECT_EQ(rig.view()->loop(), nullptr);
    EXPECT_TRUE(child<ImageView>(*rig.w, "preview")->has_image());
    lines = rig.logged();
    // Exactly one frame is grabbed for the still, at the slider's time, 1.50 s, half of the 3 s
    // clip.
    ASSERT_EQ(SteadyRig::only(lines, "-vframes").size(), 1u);
    EXPECT_NE(lines.back().find("-ss 00:00:01.50 -i " + other.string()), std::string::npos)
        << lines.back();
}

TEST(SteadyPreview, TurningItOffEndsTheConverterAtOnceAndShowsTheStillFrame)
{
    SteadyRig rig(false);
    ASSERT_NE(rig.w, nullptr);
    // Every loop run hangs, so the loop is still being made when it is turned off.
    rig.fake.script("on rawvideo\nhang\n" + grab + probe("00:00:10.00"));
    rig.load(rig.fake.root() / "clip.mp4");
    ASSERT_TRUE(rig.button()->isEnabled());
    rig.button()->click();
    // One child: the loop's converter.
    ASSERT_TRUE(test::wait_until([&] { return test::child_processes().size() == 1; }));
    EXPECT_TRUE(rig.view()->making());
    EXPECT_TRUE(rig.w->isEnabled());
    // Drops and presses still reach the preview beneath.
    auto* preview = child<ImageView>(*rig.w, "preview");
    EXPECT_EQ(preview->parentWidget()->childAt(preview->geometry().center()), preview);

    rig.button()->click();
    // Checked right after the click with no wait, so the converter must be ended within the click
    // itself.
    EXPECT_TRUE(test::child_processes().empty()) << "ended at once, not in a while";
    EXPECT_FALSE(rig.view()->isVisible());
    EXPECT_TRUE(preview->isVisible());
    // Turning it off shows no message.
    EXPECT_TRUE(rig.fake.dialogs.messages.empty());
}

TEST(SteadyPreview, FixTurnsItOffFirstAndRunsTheJobAlone)
{
    SteadyRig rig(false);
    ASSERT_NE(rig.w, nullptr);
    // One progress line, ended with the carriage return the converter ends such lines with, given
    // to both passes.
    const std::string progress =
        "out frame=   10 fps=0.0 q=-0.0 size=N/A time=00:00:05.00 bitrate=N/A speed=2x\\r\n";
    // Loop runs hang, the analysis writes calm.trf for 10 frames, and both passes report progress
    // and exit 0.
    rig.fake.script(test::copy_check_rule(10) + "on rawvideo\nhang\n" + grab +
                    "on vidstabdetect\n" + progress + "write calm.trf " +
                    test::whole_transforms(10) + "\nexit 0\non vidstabtransform\n" + progress +
                    "touch-last\nexit 0\n" + probe("00:00:10.00"));
    const fs::path source = rig.fake.root() / "clip.mp4";
    test::write_file(source, "video");
    rig.load(source);
    rig.button()->click();
    // The loop's converter runs and has logged itself, so no late line of it
    // can come after the log is cleared.
    ASSERT_TRUE(test::wait_until([&] {
        const auto runs = rig.fake.runs();
        return test::child_processes().size() == 1 && !runs.empty() &&
               std::find(runs.back().argv.begin(), runs.back().argv.end(), "-frames:v") !=
                   runs.back().argv.end();
    }));
    // Cleared so the runs counted below are the job's only.
    rig.fake.clear_log();

    rig.fake.dialogs.save_answers.push_back((rig.fake.root() / "steady.mp4").string());
    rig.w->fix();
    ASSERT_TRUE(test::wait_until([&] { return !rig.fake.dialogs.messages.empty(); }));
    EXPECT_EQ(rig.fake.dialogs.message_texts(),
              (std::vector<std::string>{"The process completed successfully!"}));
    // Fix turned the preview off before its job.
    EXPECT_FALSE(rig.button()->isChecked());
    EXPECT_FALSE(rig.view()->isVisible());
    EXPECT_TRUE(test::child_processes().empty()) << "the loop's converter is gone";
    const auto runs = rig.fake.runs();
    ASSERT_EQ(runs.size(), 3u) << "the two passes and the check, and no loop made anew";
}

TEST(SteadyPreview, AFailingConverterShowsThePreviewBoxAndTurnsItOff)
{
    SteadyRig rig(false);
    ASSERT_NE(rig.w, nullptr);
    // Loop runs fail with one line of complaint and exit 1.
    rig.fake.script("on rawvideo\nout /v/clip.mp4: Invalid data found when processing "
                    "input\\n\nexit 1\n" +
                    grab + probe("00:00:10.00"));
    rig.load(rig.fake.root() / "clip.mp4");
    rig.button()->click();
    ASSERT_TRUE(test::wait_until([&] { return !rig.fake.dialogs.messages.empty(); }));
    ASSERT_EQ(rig.fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.messages[0].text,
              "Preview error! /v/clip.mp4: Invalid data found when processing input");
    // No caption, and the error icon.
    EXPECT_EQ(rig.fake.dialogs.messages[0].caption, "");
    EXPECT_EQ(rig.fake.dialogs.messages[0].icon, Icon::error);
    EXPECT_FALSE(rig.button()->isChecked());
    EXPECT_FALSE(rig.view()->isVisible());
    EXPECT_TRUE(rig.button()->isEnabled()) << "it may be tried again";
}

TEST(SteadyPreview, WhatCannotLoopLeavesItOffAndTheTooltipSaysWhy)
{
    SteadyRig rig(false);
    ASSERT_NE(rig.w, nullptr);
    auto* slider = child<Slider>(*rig.w, "time_slider");
    auto* compare = rig.w->findChild<QAction*>(QStringLiteral("compare_action"));
    ASSERT_NE(compare, nullptr);
    // The tooltip when nothing is loaded, and also the reason after a failing load.
    const QString nothing =
        QStringLiteral("Load a video first: the steady preview shows a part of it steadied");
    EXPECT_FALSE(rig.button()->isEnabled());
    EXPECT_EQ(rig.button()->toolTip(), nothing);
    EXPECT_FALSE(compare->isEnabled());
    EXPECT_EQ(compare->toolTip(), nothing);
    const std::string song =
        "on -i\nout Input #0, mp3, from 'song.mp3':\\n  Duration: 00:03:00.00, start: "
        "0.000000, bitrate: 128 kb/s\\n  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 "
        "kb/s\\n\nexit 1\n";
    const struct
    {
        const char* shows;
        std::string script;
        QString why; // empty: it can loop
    } cases[] = {
        {"a clip of 10 s", grab + probe("00:00:10.00"), {}},
        {"a clip of 0.4 s", grab + probe("00:00:00.40"),
         QStringLiteral("The clip is shorter than half a second, too short to show it steadied")},
        {"a load that fails", "on *\nexit 1\n", nothing},
        {"a file without video", song, QStringLiteral("The file has no video to steady")},
    };
    for (const auto& c : cases) {
        // Loop runs hang, so a loop that starts stays on until the next load turns it off.
        rig.fake.script("on rawvideo\nhang\n" + c.script);
        rig.load(rig.fake.root() / "clip.mp4");
        // Cleared after the load, so a failed load's box does not follow into the next case.
        rig.fake.dialogs.messages.clear();
        const bool possible = c.why.isEmpty();
        EXPECT_EQ(rig.button()->isEnabled(), possible) << c.shows;
        EXPECT_EQ(compare->isEnabled(), possible) << c.shows;
        if (!possible) {
            EXPECT_EQ(rig.button()->toolTip(), c.why) << c.shows;
            EXPECT_EQ(compare->toolTip(), c.why) << c.shows;
        }
        // The focus is given to the slider before each S, so the key reaches it whatever the load
        // did.
        slider->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(slider, Qt::Key_S);
        // S turns the loop on only where the clip can loop.
        EXPECT_EQ(rig.button()->isChecked(), possible) << c.shows;
        EXPECT_EQ(rig.view()->isVisible(), possible) << c.shows;
        // Loaded next, a file that cannot loop turns it off.
    }
    // The last case cannot loop, so its load turned the loop off and no converter is left.
    EXPECT_TRUE(test::child_processes().empty());
}

} // namespace
} // namespace calm
