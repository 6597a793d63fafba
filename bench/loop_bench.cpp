// The steady preview on the 1920x1080, 10 s clip with the slider in the
// middle, through the real main window: the time from turning it on to the
// first "after" frame painted (beside the loop's two converter commands run
// directly), the frames painted per second while it loops over the clip's
// frame rate, and the program's own CPU time while it loops.
// Usage: bench_loop [rounds [seconds of looping per round]]

#include "bench_support.h"
#include "child.h"
#include "core/converter/runner.h"
#include "core/preview/loop_commands.h"
#include "core/preview/steady_loop.h"
#include "core/settings/parameters.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/program.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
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

    std::vector<double> first_frame, direct, shown_ratio, cpu_share;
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
        button->click();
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
        button->click();
    }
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
    w.close();
    return 0;
}
