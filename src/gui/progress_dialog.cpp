/*
 * Builds the progress window and runs one stabilization job in it. A show that the program asks
 * for, not one from the window system, centres the window and starts a single-shot timer. The
 * timer's timeout runs start_job, which builds a JobRequest from the inputs and runs a
 * StabilizationJob with this window as its observer; progressed and time_left update the gauge,
 * the label and the caption while it runs. end_job closes the window, and the cancel flag shared
 * with the main window decides whether a result is reported.
 */
#include "progress_dialog.h"

#include "core/job/analysis_cache.h"
#include "core/job/time_left.h"
#include "error_report.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/gauge.h"
#include "system/dialogs.h"
#include "text.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace calm {

ProgressDialog::ProgressDialog(Environment& env, JobInputs inputs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), env_(env),
      inputs_(std::move(inputs))
{
    // The caption holds only the time-left estimate, so it starts empty until time_left has one.
    setWindowTitle(QString());
    setFont(program_font());
    // The children are placed by fixed pixel geometry, so the window cannot be resized.
    setFixedSize(351, 96);

    step_label_ = new QLabel(this);
    step_label_->setObjectName(QStringLiteral("step_label"));
    step_label_->setGeometry(14, 9, 325, 20);
    gauge_ = new Gauge(this);
    gauge_->setObjectName(QStringLiteral("gauge"));
    gauge_->setGeometry(14, 35, 325, 19);
    gauge_->setAccessibleName(tr("Progress"));
    gauge_->setAccessibleDescription(tr("How much of the job is done, both passes together"));
    cancel_button_ = new QPushButton(tr("Cancel"), this);
    cancel_button_->setObjectName(QStringLiteral("cancel_button"));
    cancel_button_->setGeometry(138, 60, 89, 28);

    start_timer_ = new QTimer(this);
    start_timer_->setObjectName(QStringLiteral("start_timer"));
    start_timer_->setSingleShot(true);
    start_timer_->setInterval(2);

    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { guarded(*env_.dialogs, [this] { cancel(); }); });
    // A throw from run_job, which is rethrown after end_job has closed the window, passes to
    // guarded here.
    connect(start_timer_, &QTimer::timeout, this,
            [this] { guarded(*env_.dialogs, [this] { start_job(); }); });
}

void ProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on a restore. It must neither
    // move the window nor start a second job.
    if (event->spontaneous())
        return;
    // Before the window has a screen, the primary screen is used. Centring moves the window's
    // centre onto the centre of the available area.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    start_timer_->start();
}

void ProgressDialog::reset(bool may_replace)
{
    // This is read only when run_job builds the request.
    may_replace_ = may_replace;
    // The last job's estimate must not stand for this one.
    setWindowTitle(QString());
    step_label_->clear();
    gauge_->set_progress(0);
}

void ProgressDialog::reject()
{
    // The flag is shared by reference with the main window and the running job, and it is set
    // before the window closes.
    inputs_.cancel_flag = true;
    QDialog::reject();
}

void ProgressDialog::cancel()
{
    // The running pass sees the flag on its next turn and stops its converter.
    reject();
}

void ProgressDialog::start_job()
{
    start_timer_->stop();
    run_job();
}

void ProgressDialog::run_job()
{
    // The parameters are read once here, so changes made after the job starts do not reach this
    // request.
    JobRequest request{inputs_.media, inputs_.target.file_name, inputs_.parameters()};
    request.replace = may_replace_;
    // The cache exists only for this run and reaches the job as a pointer.
    AnalysisCache cache(env_.cache_folder);
    StabilizationJob job(env_, std::move(request), inputs_.cancel_flag, *this, &cache);
    bool success = false;
    try {
        // run() returns only when the job has ended; the observer calls update the window in the
        // meantime.
        success = job.run();
    } catch (...) {
        // The window still closes and cleans up; the error report follows.
        end_job(false, job.code());
        throw;
    }
    end_job(success, job.code());
}

void ProgressDialog::end_job(bool success, const std::string& code)
{
    // A cancelled job reports nothing, neither success nor error.
    if (!inputs_.cancel_flag) {
        if (success) {
            if (inputs_.on_success)
                inputs_.on_success();
        } else {
            // The lone carriage return becomes a line break in QtDialogs' message box.
            env_.dialogs->message(this, "### " + inputs_.media.filename + " ### \r" + code,
                                  from_qstring(tr("Error!")), Icon::error);
        }
    }
    // done() rather than close(): a close would count as Cancel.
    done(QDialog::Accepted);
}

void ProgressDialog::progressed(const ProgressStep& step)
{
    gauge_->set_progress(step.gauge);
    step_label_->setText(step_text(step));
}

void ProgressDialog::time_left(std::optional<double> seconds)
{
    // A pause in the converter's reports keeps the last estimate standing.
    if (seconds)
        setWindowTitle(time_left_caption(*seconds));
}

QString step_text(const ProgressStep& step)
{
    // "Analyze 00:00:12.40 ......": the word is told in the user's language.
    const std::string word = step.pass == Pass::analysis ? "Analyze " : "Process ";
    QString label = to_qstring(step.label);
    // rfind at position 0 tests for a prefix. For example, "Analyze 00:00:12.40" in the analysis
    // pass gets the translated word plus a space in place of "Analyze "; any other label is shown
    // unchanged.
    if (step.label.rfind(word, 0) == 0)
        label.replace(0, static_cast<qsizetype>(word.size()),
                      (step.pass == Pass::analysis ? ProgressDialog::tr("Analyze")
                                                   : ProgressDialog::tr("Process")) +
                          QLatin1Char(' '));
    return label;
}

QString time_left_caption(double seconds)
{
    const auto left = rounded_time_left(seconds);
    // With no rounded estimate the caption is empty, and time_left then clears the title.
    if (!left)
        return {};
    return left->minutes ? ProgressDialog::tr("about %1 min left").arg(left->count)
                         : ProgressDialog::tr("about %1 s left").arg(left->count);
}

} // namespace calm
