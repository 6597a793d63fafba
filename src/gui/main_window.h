#pragma once
// The main window: load one video (dialog or drop on the preview), scrub it
// with the time_slider, and press Fix. It owns the media information record and
// the job's cancel flag.

#include "core/media/media_info.h"
#include "core/preview/loop_plan.h"
#include "core/settings/parameters.h"
#include "system/dialogs.h"
#include "system/environment.h"
#include "system/private_folder.h"

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace calm {

class CompareWindow;
class ImageView;
struct JobInputs;
struct LoopRequest;
class LoopView;
class SteadyPreview;
class Slider;
class AboutDialog;
class OptionsDialog;
class ProgressDialog;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
  public:
    explicit MainWindow(Environment& env);
    ~MainWindow() override;

    // The windows created after this one, which its menu and Fix show.
    void attach(OptionsDialog* options, AboutDialog* about, ProgressDialog* progress);

    // Handlers, each inside the program-wide error report.
    void load_video();
    void show_options();
    void show_about();
    void exit();
    void fix();
    void report_success();
    // Files dropped on the preview, or named on the command line: drop_files
    // inside the error report.
    void take_drop(const std::vector<std::string>& files);
    // The system asks the program to end (SIGTERM, SIGINT): a running job is
    // cancelled as its Cancel does, every loop is told to end, and the window
    // closes as Exit closes it, settings written.
    void end_program();
    // What the slider's time shows: the loops made anew, and the frame at
    // that time unless the steady preview covers it (then the frame is
    // grabbed once it is turned off). Nothing while no video is loaded.
    // Errors go on to the caller.
    void show_preview();

    // The steady preview on or off, as its button and the key S turn it.
    void set_steady(bool on);
    // The loops that play (the steady preview, the comparison window) are
    // made anew for the slider's time, the options' parameters and the
    // loaded file; a steady preview that cannot be made is turned off, a
    // comparison window closed.
    void remake_loops();
    // The comparison window, from the View menu or a double-click on the
    // preview; nothing while no loop can be made.
    void show_compare();

    // Probe, record, label, slider, first preview. Errors go on to the caller.
    void load_video_file(const std::string& path);
    // Files dropped on the preview, in order.
    void drop_files(const std::vector<std::string>& files);

    // The loaded video as the converter described it; empty until a load.
    const MediaInfo& media() const { return media_; }
    // What the progress window's job reads: the source, the target chosen
    // in the save dialog, the cancel flag, and this window's success report.
    JobInputs job_inputs(std::function<Parameters()> parameters);

    bool busy() const { return busy_ > 0; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class BusyWindow;
    void create_controls(QWidget* client);
    void create_menu();
    void read_settings();
    void write_settings();
    void start_move();
    void update_steady_button();
    void loop_failed(const std::string& reason);
    void show_still();
    void remake_steady_loop();
    // The loop around the slider's time with the options' parameters; its
    // size and folder are left to the view that plays it.
    LoopRequest loop_request() const;
    // Why no loop can be made of what is loaded; none when one can.
    NoLoop why_no_loop_now() const;

    Environment& env_;
    MediaInfo media_;
    std::atomic<bool> cancel_flag_{false};
    OpenDialogState open_dialog_;
    SaveDialogState save_dialog_; // keeps the last target between Fixes

    QWidget* client_ = nullptr;
    QPushButton* load_button_ = nullptr;
    QLabel* file_label_ = nullptr;    // the loaded file's path
    QFrame* preview_panel_ = nullptr; // holds the preview and the slider
    ImageView* preview_ = nullptr;    // the frame at the slider's time; takes drops
    PrivateFolder preview_folder_;    // holds the frame file; gone with the window
    Slider* time_slider_ = nullptr;   // hundredths of a second
    QPushButton* fix_button_ = nullptr;
    QPushButton* steady_button_ = nullptr; // checkable: the before-and-after loop
    LoopView* loop_view_ = nullptr;        // over the preview while the loop is on
    SteadyPreview* steady_ = nullptr;
    CompareWindow* compare_ = nullptr;
    QTimer* report_timer_ = nullptr; // the success report, once the progress window is gone
    QAction* load_action_ = nullptr;
    QAction* options_action_ = nullptr;
    QAction* exit_action_ = nullptr;
    QAction* about_action_ = nullptr;
    QAction* compare_action_ = nullptr;

    OptionsDialog* options_ = nullptr;
    AboutDialog* about_ = nullptr;
    ProgressDialog* progress_ = nullptr;
    bool shown_once_ = false;
    bool closing_ = false;
    bool still_stale_ = false;             // the frame beneath the loop is of another time
    bool last_load_without_video_ = false; // the file last tried held no video
    int busy_ = 0;
    QPointer<QWidget> focus_before_busy_; // given back when the window is enabled again
};

} // namespace calm
