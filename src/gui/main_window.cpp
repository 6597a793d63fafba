#include "main_window.h"

#include "about_dialog.h"
#include "compare_window.h"
#include "core/converter/runner.h"
#include "core/job/job_folder.h"
#include "core/media/probe.h"
#include "core/media/timecode.h"
#include "core/media/video_extensions.h"
#include "core/preview/loop_plan.h"
#include "core/settings/settings_file.h"
#include "core/text/numbers.h"
#include "error_report.h"
#include "fix.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/image_view.h"
#include "gui/widgets/slider.h"
#include "loop_view.h"
#include "options_dialog.h"
#include "preview.h"
#include "progress_dialog.h"
#include "steady_preview.h"
#include "text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <limits>

namespace calm {

// Disables the main window with a cursor for as long as a converter runs
// from it, and restores both on every way out. Disabling takes the focus
// from the control that had it (the slider, mid-scrub); it gets it back, so
// Home, End and the arrows go on working.
class BusyWindow
{
  public:
    BusyWindow(MainWindow& w, Qt::CursorShape cursor) : w_(w)
    {
        if (w_.busy_++ == 0)
            w_.focus_before_busy_ = w_.focusWidget();
        w_.setCursor(cursor);
        w_.setEnabled(false);
    }
    ~BusyWindow()
    {
        w_.unsetCursor();
        w_.setEnabled(true);
        if (--w_.busy_ == 0 && w_.focus_before_busy_) {
            QWidget* focus = w_.focus_before_busy_;
            w_.focus_before_busy_ = nullptr;
            if (!w_.focusWidget() && focus->isEnabled() && focus->isVisible())
                focus->setFocus(Qt::OtherFocusReason);
        }
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

  private:
    MainWindow& w_;
};

namespace {

// The 32 x 32 picture on the load button: a strip of film.
QIcon film_icon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 60, 90));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 5, 28, 22, 3, 3);
    p.setBrush(Qt::white);
    for (int x = 4; x < 29; x += 6) {
        p.drawRect(x, 7, 3, 3);
        p.drawRect(x, 22, 3, 3);
    }
    p.setBrush(QColor(255, 190, 90));
    p.drawRect(7, 12, 18, 8);
    return QIcon(pm);
}

} // namespace

MainWindow::MainWindow(Environment& env) : QMainWindow(nullptr), env_(env)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Calmora 0.3.7"));
    setFont(program_font());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(476, 306);
    client_->installEventFilter(this);
    setCentralWidget(client_);
    create_controls(client_);
    create_menu();
    setFixedSize(sizeHint());
    update_steady_button();

    report_timer_ = new QTimer(this);
    report_timer_->setObjectName(QStringLiteral("report_timer"));
    report_timer_->setSingleShot(true);
    report_timer_->setInterval(2);
    connect(report_timer_, &QTimer::timeout, this, &MainWindow::report_success);
}

MainWindow::~MainWindow()
{
    // Before the view it plays in goes.
    delete steady_;
}

void MainWindow::create_controls(QWidget* client)
{
    load_button_ = new QPushButton(film_icon(), tr("Load Video File..."), client);
    load_button_->setObjectName(QStringLiteral("load_button"));
    load_button_->setIconSize(QSize(32, 32));
    load_button_->setGeometry(10, 6, 159, 35);
    connect(load_button_, &QPushButton::clicked, this, &MainWindow::load_video);
    load_button_->setAccessibleDescription(tr("Choose a video file to load"));

    file_label_ = new QLabel(client);
    file_label_->setObjectName(QStringLiteral("file_label"));
    file_label_->setWordWrap(true);
    file_label_->setStyleSheet(QStringLiteral("color: grey"));
    file_label_->setGeometry(174, 10, 292, 0);

    preview_panel_ = new QFrame(client);
    preview_panel_->setObjectName(QStringLiteral("preview_panel"));
    preview_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    preview_panel_->setLineWidth(2);
    preview_panel_->setGeometry(10, 51, 459, 198);

    preview_ = new ImageView(preview_panel_);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setGeometry(11, 10, 429, 143);
    preview_->on_drop = [this](const std::vector<std::string>& files) { take_drop(files); };
    preview_->on_press = [this] { start_move(); };
    preview_->on_double_click = [this] { show_compare(); };
    preview_->setAccessibleName(tr("Preview"));
    preview_->setAccessibleDescription(tr(
        "The frame of the loaded video at the slider's time; drop a video file here to load it"));

    time_slider_ = new Slider(preview_panel_);
    time_slider_->setObjectName(QStringLiteral("time_slider"));
    time_slider_->setGeometry(9, 159, 431, 30);
    connect(time_slider_, &Slider::changed, this,
            [this] { guarded(*env_.dialogs, [this] { show_preview(); }); });
    time_slider_->setAccessibleName(tr("Time"));
    time_slider_->setAccessibleDescription(
        tr("The time of the frame in the preview, in hundredths of a second"));

    fix_button_ = new QPushButton(tr("Fix"), client);
    fix_button_->setObjectName(QStringLiteral("fix_button"));
    fix_button_->setGeometry(186, 262, 112, 32);
    connect(fix_button_, &QPushButton::clicked, this, &MainWindow::fix);
    fix_button_->setAccessibleDescription(
        tr("Steady the loaded video and choose where the steadied copy goes"));

    // Its left edge under the load button's, as tall as Fix.
    steady_button_ = new QPushButton(tr("Steady preview"), client);
    steady_button_->setObjectName(QStringLiteral("steady_button"));
    steady_button_->setCheckable(true);
    steady_button_->setEnabled(false);
    steady_button_->setGeometry(10, 262, 159, 32);
    steady_button_->setAccessibleDescription(
        tr("Play a short loop around the chosen time, as it is on the left and steadied on the "
           "right; the key S turns it on and off"));
    connect(steady_button_, &QPushButton::toggled, this,
            [this](bool on) { guarded(*env_.dialogs, [this, on] { set_steady(on); }); });
    // The whole window's, so it works while the slider has the focus.
    auto* steady_key = new QShortcut(QKeySequence(Qt::Key_S), this);
    steady_key->setObjectName(QStringLiteral("steady_key"));
    connect(steady_key, &QShortcut::activated, this, [this] {
        if (steady_button_->isEnabled())
            steady_button_->toggle();
    });

    loop_view_ = new LoopView(preview_panel_);
    loop_view_->setObjectName(QStringLiteral("loop_view"));
    loop_view_->setGeometry(preview_->geometry());
    steady_ = new SteadyPreview(env_, *loop_view_);
    steady_->on_failure = [this](const std::string& reason) { loop_failed(reason); };

    compare_ = new CompareWindow(env_, this);
    compare_->on_failure = [this](const std::string& reason) {
        compare_->close();
        env_.dialogs->message(this, filled(tr("Preview error! %1"), reason), "", Icon::error);
    };

    setTabOrder(preview_, time_slider_);
    setTabOrder(time_slider_, fix_button_);
    setTabOrder(fix_button_, steady_button_);
    setTabOrder(steady_button_, load_button_);
}

void MainWindow::create_menu()
{
    // Mnemonics reach every action from the keyboard: Alt+F, then L, O or X.
    QMenu* file = menuBar()->addMenu(tr(" &File "));
    load_action_ = file->addAction(tr("&Load File"), this, &MainWindow::load_video);
    load_action_->setObjectName(QStringLiteral("load_action"));
    load_action_->setShortcut(QKeySequence::Open);
    file->addSeparator();
    options_action_ = file->addAction(tr("&Options"), this, &MainWindow::show_options);
    options_action_->setObjectName(QStringLiteral("options_action"));
    file->addSeparator();
    exit_action_ = file->addAction(tr("E&xit"), this, &MainWindow::exit);
    exit_action_->setObjectName(QStringLiteral("exit_action"));
    exit_action_->setShortcut(QKeySequence::Quit);
    QMenu* view = menuBar()->addMenu(tr(" &View "));
    // A grey entry says why it is grey.
    view->setToolTipsVisible(true);
    compare_action_ = view->addAction(tr("&Compare"), this, &MainWindow::show_compare);
    compare_action_->setObjectName(QStringLiteral("compare_action"));
    QMenu* help = menuBar()->addMenu(tr(" &Help "));
    about_action_ = help->addAction(tr("&About"), this, &MainWindow::show_about);
    about_action_->setObjectName(QStringLiteral("about_action"));
}

void MainWindow::attach(OptionsDialog* options, AboutDialog* about, ProgressDialog* progress)
{
    options_ = options;
    about_ = about;
    progress_ = progress;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_once_)
        return;
    shown_once_ = true;
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    guarded(*env_.dialogs, [this] { read_settings(); });
}

void MainWindow::read_settings()
{
    if (options_)
        options_->set_parameters(
            calm::read_settings(settings_to_read(env_.config_folder, env_.program_folder)));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    compare_->close();
    steady_button_->setChecked(false);
    // A settings file that cannot be written is reported; the window closes all the same.
    guarded(*env_.dialogs, [this] { write_settings(); });
    event->accept();
}

void MainWindow::write_settings()
{
    if (options_)
        calm::write_settings(options_->parameters(), settings_path(env_.config_folder));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::MouseButtonPress) {
        start_move();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::start_move()
{
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

void MainWindow::load_video()
{
    guarded(*env_.dialogs, [this] {
        open_dialog_.file_name.clear();
        open_dialog_.file_names.clear();
        open_dialog_.filter =
            from_qstring(tr("Video Files")) + "|" + std::string(video_extensions) + "|";
        open_dialog_.multi_select = true;
        if (!env_.dialogs->open_file(this, open_dialog_))
            return;
        load_video_file(open_dialog_.file_name);
    });
}

void MainWindow::load_video_file(const std::string& path)
{
    BusyWindow busy(*this, Qt::BusyCursor);
    // The loops of the file loaded before must not outlive it; the button
    // follows what this load leaves loaded, however it ends.
    steady_->stop();
    compare_->stop();
    last_load_without_video_ = false;
    struct ButtonUpdate
    {
        MainWindow& w;
        ~ButtonUpdate() { w.update_steady_button(); }
    } button_update{*this};
    media_.clear();
    std::string code;
    // A probe that ran out of time would only wait as long again.
    if (!probe_media(code, path, media_, env_) &&
        (is_no_answer(code) || !probe_media(code, path, media_, env_))) {
        env_.dialogs->message(this, filled(tr("File load error! %1"), code), "", Icon::error);
        return;
    }
    // Audio alone (or a cover picture) has no frame to show or to steady.
    if (media_.no_video) {
        media_.clear();
        last_load_without_video_ = true;
        env_.dialogs->message(this, from_qstring(tr("The file has no video stream to stabilize.")),
                              from_qstring(tr("Error")), Icon::error);
        return;
    }
    media_.filename = path;
    file_label_->setText(to_qstring(path));
    file_label_->adjustSize();
    if (!passes_extension_test(path))
        return;
    time_slider_->setEnabled(true);
    const long double hundredths =
        static_cast<long double>(seconds_from_clock(media_.duration)) * 100;
    const long long maximum = round_half_even(hundredths);
    if (maximum > time_slider_->minimum() && maximum <= std::numeric_limits<int>::max())
        time_slider_->set_maximum(static_cast<int>(maximum));
    time_slider_->setValue(time_slider_->maximum() / 2);
    // A frame of the video loaded before must never stand for this one.
    preview_->clear();
    show_preview();
}

void MainWindow::drop_files(const std::vector<std::string>& files)
{
    // A drop taken while a converter runs would start a load inside the running one.
    if (busy())
        return;
    for (const auto& f : files) {
        if (!passes_extension_test(f))
            continue;
        try {
            load_video_file(f);
        } catch (...) {
            // A load that breaks off ends the drop without a word.
            break;
        }
    }
}

void MainWindow::take_drop(const std::vector<std::string>& files)
{
    guarded(*env_.dialogs, [&] { drop_files(files); });
}

void MainWindow::show_preview()
{
    if (!media_.loaded())
        return;
    // The loops first: they take longest, and the old ones must not play on
    // for a time the slider has left.
    remake_loops();
    if (steady_button_->isChecked()) {
        still_stale_ = true;
        return;
    }
    show_still();
}

void MainWindow::show_still()
{
    still_stale_ = false;
    BusyWindow busy(*this, Qt::WaitCursor);
    const std::string seek = clock_from_seconds(static_cast<double>(time_slider_->value()) / 100);
    std::string code;
    // Made at the first preview, so a runtime folder that cannot take it is
    // told like any other failed grab.
    const bool have_folder =
        preview_folder_.created() ||
        create_owned_folder(preview_folder_, env_.runtime_folder, preview_folder_prefix, code);
    if (!have_folder || !grab_preview(code, media_.filename, seek, media_, *preview_, env_,
                                      preview_file(preview_folder_.path())))
        env_.dialogs->message(this, filled(tr("Preview error! %1"), code), "", Icon::error);
}

NoLoop MainWindow::why_no_loop_now() const
{
    if (!media_.loaded() && last_load_without_video_)
        return NoLoop::no_video;
    return why_no_loop(media_);
}

void MainWindow::update_steady_button()
{
    const NoLoop why = why_no_loop_now();
    const bool possible = why == NoLoop::none;
    if (!possible) {
        steady_button_->setChecked(false);
        compare_->close();
    }
    QString reason;
    switch (why) {
    case NoLoop::none:
        break;
    case NoLoop::nothing_loaded:
        reason = tr("Load a video first: the steady preview shows a part of it steadied");
        break;
    case NoLoop::no_video:
        reason = tr("The file has no video to steady");
        break;
    case NoLoop::no_duration:
        reason = tr("The clip's length is unknown, so no part of it can be chosen");
        break;
    case NoLoop::too_short:
        reason = tr("The clip is shorter than half a second, too short to show it steadied");
        break;
    }
    steady_button_->setEnabled(possible);
    steady_button_->setToolTip(
        possible ? tr("Before and after, side by side, around the slider's time (S)") : reason);
    compare_action_->setEnabled(possible);
    compare_action_->setToolTip(
        possible ? tr("Before and after in a window of their own, as large as you like") : reason);
}

void MainWindow::set_steady(bool on)
{
    if (on) {
        remake_steady_loop();
        return;
    }
    steady_->stop();
    // The frame beneath is of a time the slider has left; not when the
    // window closes, nobody would see it.
    if (still_stale_ && !closing_ && media_.loaded())
        show_still();
}

LoopRequest MainWindow::loop_request() const
{
    LoopRequest request;
    request.media = media_;
    request.parameters = options_ ? options_->parameters() : Parameters{};
    request.window = loop_window(seconds_from_clock(media_.duration),
                                 static_cast<double>(time_slider_->value()) / 100);
    return request;
}

void MainWindow::remake_loops()
{
    remake_steady_loop();
    if (!compare_->isVisible())
        return;
    if (loop_possible(media_))
        compare_->follow(loop_request());
    else
        compare_->close();
}

void MainWindow::remake_steady_loop()
{
    if (!steady_button_->isChecked())
        return;
    if (!loop_possible(media_)) {
        steady_button_->setChecked(false);
        return;
    }
    std::string code;
    if (!preview_folder_.created() &&
        !create_owned_folder(preview_folder_, env_.runtime_folder, preview_folder_prefix, code)) {
        loop_failed(code);
        return;
    }
    LoopRequest request = loop_request();
    // In device pixels, each frame fitted into its half of the view.
    const qreal ratio = loop_view_->devicePixelRatioF();
    request.size = loop_size(media_, static_cast<int>((loop_view_->width() / 2 - 1) * ratio),
                             static_cast<int>(loop_view_->height() * ratio));
    request.folder = preview_folder_.path();
    steady_->start(std::move(request));
}

void MainWindow::show_compare()
{
    guarded(*env_.dialogs, [this] {
        if (!loop_possible(media_))
            return;
        const bool shown = compare_->isVisible();
        compare_->show();
        compare_->raise();
        compare_->activateWindow();
        if (!shown)
            compare_->follow(loop_request());
    });
}

void MainWindow::loop_failed(const std::string& reason)
{
    steady_button_->setChecked(false);
    env_.dialogs->message(this, filled(tr("Preview error! %1"), reason), "", Icon::error);
}

JobInputs MainWindow::job_inputs(std::function<Parameters()> parameters)
{
    return JobInputs{media_, save_dialog_, cancel_flag_, std::move(parameters),
                     [this] { report_timer_->start(); }};
}

void MainWindow::show_options()
{
    guarded(*env_.dialogs, [this] {
        if (options_ && options_->exec() == QDialog::Accepted)
            remake_loops();
    });
}

void MainWindow::show_about()
{
    guarded(*env_.dialogs, [this] {
        if (about_)
            about_->exec();
    });
}

void MainWindow::exit()
{
    close();
}

void MainWindow::end_program()
{
    // The passes read the flag on every turn, so a job stops and cleans up.
    cancel_flag_ = true;
    steady_->stop();
    compare_->stop();
    // Told first, so that nothing modal the close may bring up (a settings
    // file that cannot be written) holds the program: nobody may be there to
    // answer it. exit(), not quit(): quit() only asks the windows to close.
    QCoreApplication::exit(0);
    close();
}

void MainWindow::fix()
{
    guarded(*env_.dialogs, [this] {
        // The job's converter never runs beside a loop's.
        compare_->close();
        steady_button_->setChecked(false);
        FixContext fix{env_, this, media_, save_dialog_, cancel_flag_, *progress_};
        run_fix(fix);
    });
}

void MainWindow::report_success()
{
    guarded(*env_.dialogs, [this] {
        report_timer_->stop();
        env_.dialogs->message(this, from_qstring(tr("The process completed successfully!")), "",
                              Icon::warning);
    });
}

} // namespace calm
