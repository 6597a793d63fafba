// The steady preview on the 1920x1080, 10 s clip with the slider in the
// middle, through the real main window: the time from turning it on to the
// first "after" frame painted (beside the loop's two converter commands run
// directly), the frames painted per second while it loops over the clip's
// frame rate, and the program's own CPU time while it loops. Then, with a
// loop playing, the time from the end of a slider gesture (a key on the
// slider) and from OK in the options window to the new loop's first frame,
// and whether the old loop had stopped at once; and the comparison window's
// first frame at 1280x720.
// Usage: bench_loop [rounds [seconds of looping per round]]

#include "bench_support.h"
#include "child.h"
#include "core/converter/runner.h"
#include "core/preview/loop_commands.h"
#include "core/preview/steady_loop.h"
#include "core/settings/parameters.h"
#include "gui/compare_window.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/widgets/slider.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>

using calm::test::child;

using namespace calm::bench;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double looping = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path clip = cached_clip(self.parent_path() / "cache");

    Bench b;
    auto program = calm::start(b.env);
    if (!program)
        return 1;
    calm::MainWindow& w = *program->main;
    w.show();
    w.load_video_file(clip.string());
    if (!b.dialogs.messages.empty()) {
        std::fprintf(stderr, "load: %s\n", b.dialogs.messages[0].text.c_str());
        return 1;
    }
    auto* button = child<QPushButton>(w, "steady_button");
    auto* view = child<calm::LoopView>(w, "loop_view");
    auto pump_until = [](const std::function<bool()>& done, double limit) {
        const auto t0 = Clock::now();
        while (!done() && seconds_since(t0) < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return done();
    };

    auto* slider = child<calm::Slider>(w, "time_slider");
    std::vector<double> first_frame, direct, shown_ratio, cpu_share, after_gesture, after_ok;
    int played_on = 0;
    const std::string ffmpeg = CALM_FFMPEG;
    for (int r = 0; r < rounds; ++r) {
        // The same two commands, run directly, for the converter's own share.
        {
            calm::LoopRequest request;
            request.media = w.media();
            request.window = calm::loop_window(10, 5);
            request.size = calm::loop_size(w.media(), view->width() / 2 - 1, view->height());
            const fs::path folder = b.root / "direct";
            fs::create_directories(folder);
            const std::string f = folder.string() + "/";
            const auto t0 = Clock::now();
            run_direct(calm::loop_analysis_command(ffmpeg, request.media, calm::Parameters{},
                                                   request.window, request.size, f + "before.yuv")
                           .argv(),
                       folder.string());
            run_direct(calm::loop_transform_command(ffmpeg, calm::Parameters{}, request.size,
                                                    f + "before.yuv", f + "after.yuv")
                           .argv(),
                       folder.string());
            direct.push_back(seconds_since(t0));
            fs::remove_all(folder);
        }

        bool painted = false;
        view->first_painted = [&] { painted = true; };
        const auto t0 = Clock::now();
        button->click(); // on, from the still frame
        if (!pump_until([&] { return painted || !button->isChecked(); }, 60) || !painted) {
            std::fprintf(stderr, "no loop: %s\n",
                         b.dialogs.messages.empty() ? "" : b.dialogs.messages[0].text.c_str());
            return 1;
        }
        first_frame.push_back(seconds_since(t0));

        const int painted_before = view->frames_painted();
        const double cpu_before = own_cpu();
        const auto l0 = Clock::now();
        // As the program's own loop waits: no polling of ours in the figure.
        QEventLoop idle;
        QTimer::singleShot(static_cast<int>(looping * 1000), &idle, &QEventLoop::quit);
        idle.exec();
        const double wall = seconds_since(l0);
        const double rate = view->loop()->rate;
        shown_ratio.push_back((view->frames_painted() - painted_before) / wall / rate);
        cpu_share.push_back((own_cpu() - cpu_before) / wall);

        // With the loop playing, a gesture ends (Right and Left by turns, so
        // the window moves), then OK in the options: each time the old loop
        // must stop at once and the new one come as fast as turning it on
        // from the still frame did, side by side in this round.
        for (int kind = 0; kind < 2; ++kind) {
            bool made = false;
            view->first_painted = [&] { made = true; };
            auto s0 = Clock::now();
            if (kind == 0) {
                slider->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(slider, r % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
            } else {
                QTimer::singleShot(0, [&] {
                    s0 = Clock::now();
                    program->options->accept();
                });
                w.show_options();
            }
            played_on += view->loop() != nullptr;
            if (!pump_until([&] { return made || !button->isChecked(); }, 60) || !made) {
                std::fprintf(stderr, "no new loop\n");
                return 1;
            }
            (kind == 0 ? after_gesture : after_ok).push_back(seconds_since(s0));
            // It plays a while, as a user looks before the next change.
            QEventLoop looking;
            QTimer::singleShot(1000, &looking, &QEventLoop::quit);
            looking.exec();
        }
        view->first_painted = nullptr;
        button->click();
    }

    // The comparison window, large, on the same clip.
    std::vector<double> compared;
    std::pair<int, int> compared_size;
    auto* compare = child<calm::CompareWindow>(w, "compare_window");
    auto* compare_view = child<calm::LoopView>(w, "compare_view");
    compare->resize(1280, 720);
    for (int r = 0; r < rounds; ++r) {
        bool painted = false;
        compare_view->first_painted = [&] { painted = true; };
        const auto t0 = Clock::now();
        w.show_compare();
        if (!pump_until([&] { return painted || !compare->isVisible(); }, 120) || !painted) {
            std::fprintf(stderr, "no comparison\n");
            return 1;
        }
        compared.push_back(seconds_since(t0));
        compared_size = {compare_view->loop()->width, compare_view->loop()->height};
        compare->close();
    }
    compare_view->first_painted = nullptr;

    std::printf("steady preview, 1920x1080 10 s clip, slider in the middle, %d rounds, "
                "%.0f s of looping each (medians)\n",
                rounds, looping);
    std::printf("  turned on to the first after frame: %.3f s (the two commands run directly: "
                "%.3f s); target at most 1.5 s\n",
                median(first_frame), median(direct));
    std::printf("  frames painted per second / the clip's rate: %.3f; target at least 0.95\n",
                median(shown_ratio));
    std::printf("  own CPU while looping: %.1f %% of one core; target at most 15 %%\n",
                100 * median(cpu_share));
    std::printf("  a slider gesture's end to the new loop's first after frame: %.3f s; "
                "target at most 1.5 s (quiet machine)\n",
                median(after_gesture));
    std::printf("  OK in the options to the new loop's first after frame: %.3f s\n",
                median(after_ok));
    std::printf("  the old loop still playing once the gesture or OK was handled: %d of %d\n",
                played_on, 2 * rounds);
    std::printf("  comparison window at 1280x720 opened to its first after frame: %.3f s "
                "(loop %dx%d)\n",
                median(compared), compared_size.first, compared_size.second);
    w.close();
    return 0;
}
