// The comparison window through the real main window, with Debian's
// converter on shaky clips the tests make.

#include "core/preview/steady_loop.h"
#include "gui/compare_window.h"
#include "gui/options_dialog.h"
#include "gui/widgets/image_view.h"
#include "gui/widgets/slider.h"
#include "steady_rig.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::child;
using test::SteadyRig;

// Loads the rig's clip when constructed. Each accessor finds its widget by object name on every
// call.
struct CompareRig : SteadyRig
{
    CompareRig() : SteadyRig(true) { load(clip); }

    CompareWindow* window() const { return child<CompareWindow>(*w, "compare_window"); }
    LoopView* compare_view() const { return child<LoopView>(*w, "compare_view"); }
    QString span() const { return child<QLabel>(*window(), "span_label")->text(); }
    bool compare_plays(int timeout_ms = 30000) const
    {
        // Stops waiting when the window hides, so a window that an error closed fails at once
        // rather than after the whole timeout.
        return test::wait_until([&] { return compare_view()->playing() || !window()->isVisible(); },
                                timeout_ms) &&
               compare_view()->playing();
    }
};

// Each half's label lies on its own picture, named as it should be.
void expect_labelled(const LoopView& view)
{
    const auto* before = child<QLabel>(view, "before_label");
    const auto* after = child<QLabel>(view, "after_label");
    EXPECT_EQ(before->text(), QStringLiteral("Before"));
    EXPECT_EQ(after->text(), QStringLiteral("After"));
    EXPECT_TRUE(before->isVisible());
    EXPECT_TRUE(after->isVisible());
    // Each label must lie wholly inside its own half's picture.
    EXPECT_TRUE(view.before_rect().contains(before->geometry())) << "on the left picture";
    EXPECT_TRUE(view.after_rect().contains(after->geometry())) << "on the right picture";
}

TEST(CompareWindow, OpensFromTheMenuFillsItsSizeAndClosesWithEscape)
{
    CompareRig rig;
    ASSERT_NE(rig.w, nullptr);
    ASSERT_TRUE(rig.fake.dialogs.messages.empty()) << rig.fake.dialogs.messages[0].text;
    EXPECT_FALSE(rig.window()->isVisible());
    auto* action = rig.w->findChild<QAction*>(QStringLiteral("compare_action"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_TRUE(rig.window()->isVisible());
    EXPECT_TRUE(rig.compare_view()->making());
    ASSERT_TRUE(rig.compare_plays())
        << (rig.fake.dialogs.messages.empty() ? std::string("not played")
                                              : rig.fake.dialogs.messages[0].text);
    // With the playhead at 1 s, the loop covers 1 to 5 s of the six-second clip.
    EXPECT_EQ(rig.span(), QStringLiteral("Loop 00:00:01.00 – 00:00:05.00 of 00:00:06.00"));
    EXPECT_FALSE(rig.view()->isVisible()) << "the main window's preview stays as it was";

    const struct
    {
        const char* shows;
        QSize window;
        // For example, a view 400 wide gives (200 − 1) / 2 × 2 = 198, while one 410 wide gives
        // 204.
        int loop_width; // 0: as wide as half the view, in even pixels
    } sizes[] = {
        {"a large window: the clip's own size, painted larger", {1000, 640}, 320},
        {"a small window: made at the size of its halves", {420, 260}, 0},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.shows);
        rig.window()->resize(c.window);
        const LoopView& view = *rig.compare_view();
        // Recomputed at each check, because the view's width changes as the resize settles.
        const auto width = [&] {
            return c.loop_width ? c.loop_width : (view.width() / 2 - 1) / 2 * 2;
        };
        // Made anew once the resizing has paused.
        ASSERT_TRUE(test::wait_until(
            [&] { return view.playing() && view.loop()->width == width(); }, 30000))
            << (view.loop() ? view.loop()->width : 0) << " wide, not " << width();
        const int half = view.width() / 2 - 1;
        EXPECT_GE(view.width(), c.window.width() - 20) << "the view fills the window";
        EXPECT_GE(view.height(), c.window.height() - 60);
        const SteadyLoop& loop = *view.loop();
        // Within two pixels of three quarters of the width: 320 wide gives 240.
        EXPECT_NEAR(loop.height, loop.width * 3 / 4, 2) << "the clip's aspect";
        // Each picture as large as its half allows.
        EXPECT_TRUE(view.before_rect().width() >= half - 1 ||
                    view.before_rect().height() >= view.height() - 1);
        EXPECT_EQ(view.after_rect().size(), view.before_rect().size());
        EXPECT_GE(view.after_rect().left(), view.width() / 2);
        expect_labelled(view);
    }

    QTest::keyClick(rig.window(), Qt::Key_Escape);
    EXPECT_FALSE(rig.window()->isVisible());
    // Escape both hides the window and frees the loop, and no converter is left running.
    EXPECT_EQ(rig.compare_view()->loop(), nullptr) << "its memory given back";
    EXPECT_TRUE(test::child_processes().empty());
}

TEST(CompareWindow, ADoubleClickOnThePreviewOpensIt)
{
    CompareRig rig;
    ASSERT_NE(rig.w, nullptr);
    auto* preview = child<ImageView>(*rig.w, "preview");
    QTest::mouseDClick(preview, Qt::LeftButton, {}, preview->rect().center());
    ASSERT_TRUE(rig.window()->isVisible());
    ASSERT_TRUE(rig.compare_plays());
    // The steady preview turned on beside it: its halves are labelled too.
    rig.button()->click();
    ASSERT_TRUE(rig.play());
    expect_labelled(*rig.view());
    rig.window()->close();
}

TEST(CompareWindow, FollowsTheSliderTheOptionsAndTheLoadedFile)
{
    CompareRig rig;
    ASSERT_NE(rig.w, nullptr);
    rig.w->show_compare();
    ASSERT_TRUE(rig.compare_plays());
    // Called before the runs are counted, so loop_runs below gives only the runs after it.
    rig.logged();

    auto* slider = child<Slider>(*rig.w, "time_slider");
    slider->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_TRUE(rig.compare_view()->making()) << "at once";
    // At the end of the six-second clip, the four-second loop starts at 2 s.
    EXPECT_EQ(rig.span(), QStringLiteral("Loop 00:00:02.00 – 00:00:06.00 of 00:00:06.00"));
    ASSERT_TRUE(rig.compare_plays());
    auto runs = rig.loop_runs();
    ASSERT_EQ(runs.size(), 2u);
    // The two runs reflect the moved loop: the first seeks 2 s in and takes 4 s.
    EXPECT_NE(runs[0].find("-ss 00:00:02.00 -t 00:00:04.00 "), std::string::npos) << runs[0];

    rig.press_ok_with_tripod();
    EXPECT_TRUE(rig.compare_view()->making()) << "at once after OK";
    ASSERT_TRUE(rig.compare_plays());
    runs = rig.loop_runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].find(":tripod=1:result=calm.trf"), std::string::npos) << runs[0];

    const fs::path other = rig.fake.root() / "clips/other.mp4";
    ASSERT_TRUE(test::make_shaky_clip(other, {320, 240, 25, 3, 6, 0}));
    rig.load(other);
    EXPECT_EQ(rig.span(), QStringLiteral("Loop 00:00:00.00 – 00:00:03.00 of 00:00:03.00"));
    ASSERT_TRUE(rig.compare_plays());
    // 75 frames over the new clip's three-second span, 25 per second.
    EXPECT_EQ(rig.compare_view()->loop()->frames, 75);
    runs = rig.loop_runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].find(" -i " + other.string()), std::string::npos) << runs[0];

    // A file that cannot be loaded leaves nothing to compare.
    rig.load(rig.fake.root() / "clips/missing.mp4");
    EXPECT_FALSE(rig.window()->isVisible());
    EXPECT_EQ(rig.compare_view()->loop(), nullptr);
}

} // namespace
} // namespace calm
