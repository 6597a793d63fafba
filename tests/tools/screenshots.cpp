// Takes the README's screenshots from the real windows: the main window
// with a loaded preview, the steady preview playing, the pages of the options window, and the
// progress window while a job runs. Run it through scripts/screenshots.sh (under Xvfb). Usage:
// calm_screenshots <sample clip> <output folder>

#include "child.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "recording_dialogs.h"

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
