// Takes the README's screenshots from the real windows: the main window
// with a loaded preview, the steady preview playing, the comparison window, the pages of the
// options window, and the progress window while a job runs. Run it through scripts/screenshots.sh
// (under Xvfb). Usage: calm_screenshots <sample clip> <output folder>

#include "child.h"
#include "core/preview/steady_loop.h"
#include "gui/compare_window.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "recording_dialogs.h"
#include "run_program.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using calm::test::child;

namespace fs = std::filesystem;

namespace {

void settle(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget* w, const fs::path& file)
{
    const bool ok = w->grab().save(QString::fromStdString(file.string()), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "could not write", file.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sample clip> <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path clip = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    char tmpl[] = "/tmp/calm-shots-XXXXXX";
    const fs::path root = ::mkdtemp(tmpl);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib/calmora/calm");
    fs::create_symlink(CALM_FFMPEG, root / "lib/calmora/calm/client.exe");

    calm::test::RecordingDialogs dialogs;
    calm::Environment env;
    env.program_folder = (root / "bin").string() + "/";
    env.system_folder = (root / "lib/calmora").string();
    env.config_folder = (root / "config/calmora").string() + "/";
    env.cache_folder = (root / "cache/calmora").string() + "/";
    env.runtime_folder = root.string() + "/";
    env.dialogs = &dialogs;
    env.pump = [] { QCoreApplication::processEvents(); };

    auto program = calm::start(env);
    if (!program)
        return 1;
    calm::MainWindow& main = *program->main;
    main.show();
    settle(300);
    main.load_video_file(clip.string());
    settle(300);
    bool ok = save(&main, out / "main-window.png");

    // The steady preview, grabbed once its loop has played a while.
    auto* steady = child<QPushButton>(main, "steady_button");
    steady->click();
    auto* loop = child<calm::LoopView>(main, "loop_view");
    for (int waited = 0; !loop->playing() && steady->isChecked() && waited < 30000; waited += 50)
        settle(50);
    settle(700);
    ok = loop->playing() && save(&main, out / "steady-preview.png") && ok;
    steady->click();

    // The comparison window at a size a screen shows well, on a clip larger
    // than its halves (the sample's pattern at 1280x720), once the loop made
    // for that size has played a while.
    const fs::path large = root / "shaky-720p.mp4";
    const auto made = calm::test::run_program(
        CALM_FFMPEG,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1440x810:rate=25:duration=5",
         "-vf", "crop=1280:720:80+56*sin(n*1.7)*cos(n*0.31):45+40*cos(n*2.3)*sin(n*0.47)", "-c:v",
         "libx264", "-preset", "veryfast", large.string()});
    if (!made.ok)
        std::printf("could not make %s: %s\n", large.c_str(), made.err.c_str());
    main.load_video_file(large.string());
    auto* compare = child<calm::CompareWindow>(main, "compare_window");
    auto* compared = child<calm::LoopView>(main, "compare_view");
    main.show_compare();
    compare->resize(1100, 352);
    settle(500);
    for (int waited = 0; !compared->playing() && compare->isVisible() && waited < 60000;
         waited += 50)
        settle(50);
    settle(900);
    ok = made.ok && compared->playing() && save(compare, out / "compare-window.png") && ok;
    compare->close();
    main.load_video_file(clip.string());

    program->options->show();
    settle(300);
    ok = save(program->options.get(), out / "options-window.png") && ok;
    auto* pages = child<QTabWidget>(*program->options, "pages");
    pages->setCurrentWidget(child<QWidget>(*program->options, "borders_page"));
    settle(300);
    ok = save(program->options.get(), out / "options-borders.png") && ok;
    pages->setCurrentWidget(child<QWidget>(*program->options, "path_page"));
    settle(300);
    ok = save(program->options.get(), out / "options-path.png") && ok;
    pages->setCurrentIndex(0);
    program->options->hide();

    // The progress window is grabbed once the gauge has moved well into the job.
    dialogs.save_answers.push_back((root / "steady.mp4").string());
    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        calm::ProgressDialog& p = *program->progress;
        if (!grabbed && p.isVisible() && child<calm::Gauge>(p, "gauge")->progress() >= 30) {
            grabbed = true;
            save(&p, out / "progress-window.png");
        }
    });
    poll.start(50);
    main.fix();
    poll.stop();
    ok = grabbed && ok;
    for (const auto& m : dialogs.messages)
        std::printf("message: %s\n", m.text.c_str());
    main.close();
    fs::remove_all(root);
    return ok ? 0 : 1;
}
