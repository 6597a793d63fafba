/*
 * Keeps one LoopView filled by one SteadyPreview. follow() stores the request unsized, and make()
 * gives a copy this window's view size and private folder before starting the preview. Each resize
 * restarts a 300 ms single-shot timer, and when it fires the loop is made again only if the
 * computed size differs from made_size_. Closing stops both, drops the request and clears
 * made_size_, so the next follow() starts from nothing. A folder that cannot be made and a failed
 * preview both reach the caller through on_failure.
 */
#include "compare_window.h"

#include "core/job/job_folder.h"
#include "core/media/timecode.h"
#include "gui/widgets/fonts.h"
#include "loop_view.h"
#include "steady_preview.h"
#include "text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace calm {

CompareWindow::CompareWindow(const Environment& env, QWidget* parent)
    : QWidget(parent, Qt::Window), env_(env)
{
    setObjectName(QStringLiteral("compare_window"));
    setWindowTitle(tr("Compare - Calmora"));
    setFont(program_font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    view_ = new LoopView(this);
    view_->setObjectName(QStringLiteral("compare_view"));
    view_->setMinimumSize(240, 90);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Labels that read from across the room.
    QFont labels = font();
    labels.setPointSizeF(labels.pointSizeF() * 1.6);
    labels.setBold(true);
    view_->setFont(labels);
    view_->setAccessibleName(tr("Before and after"));
    layout->addWidget(view_, 1);

    span_label_ = new QLabel(this);
    span_label_->setObjectName(QStringLiteral("span_label"));
    span_label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(span_label_);

    steady_ = new SteadyPreview(env_, *view_);
    // on_failure is read at call time, so the owner may set it after construction; with none set,
    // failures are dropped.
    steady_->on_failure = [this](const std::string& reason) {
        if (on_failure)
            on_failure(reason);
    };

    resized_ = new QTimer(this);
    resized_->setSingleShot(true);
    resized_->setInterval(300);
    connect(resized_, &QTimer::timeout, this, [this] {
        if (!request_)
            return;
        // Only a changed pixel size is worth a new making; a resize that yields the same loop size
        // keeps the loop playing.
        const LoopSize size = size_for_view(request_->media);
        if (size.width != made_size_.width || size.height != made_size_.height)
            make();
    });

    // Most of the screen, as a picture is judged best large.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Three quarters of the available area, centred: 1920 x 1040 available gives 1440 x 780.
        resize(available.size() * 3 / 4);
        move(available.center() - rect().center());
    }
}

CompareWindow::~CompareWindow()
{
    // Its thread and converter end before the view it plays in goes.
    delete steady_;
}

QString CompareWindow::span_text(const LoopWindow& window, double duration)
{
    return tr("Loop %1 – %2 of %3")
        .arg(to_qstring(clock_from_seconds(window.start)),
             to_qstring(clock_from_seconds(window.start + window.length)),
             to_qstring(clock_from_seconds(duration)));
}

void CompareWindow::follow(LoopRequest request)
{
    // Read before the move below, which empties request.
    span_label_->setText(span_text(request.window, seconds_from_clock(request.media.duration)));
    request_ = std::move(request);
    make();
}

void CompareWindow::stop()
{
    resized_->stop();
    steady_->stop();
}

LoopSize CompareWindow::size_for_view(const MediaInfo& media) const
{
    // In device pixels, each half as the view paints it.
    const qreal ratio = view_->devicePixelRatioF();
    // width / 2 - 1 matches the half LoopView paints each picture into; a view 801 wide at ratio 2
    // gives (400 - 1) * 2 = 798 device pixels.
    return loop_size(media, static_cast<int>((view_->width() / 2 - 1) * ratio),
                     static_cast<int>(view_->height() * ratio), large_loop_memory_budget);
}

void CompareWindow::make()
{
    // Nothing to make before follow() or while hidden; the window is shown before follow() is
    // called, so the first call gets through.
    if (!request_ || !isVisible())
        return;
    // This making already uses the current size, so a pending resize check would only repeat it.
    resized_->stop();
    // The view must have its laid-out size before size_for_view reads it, as just after show() it
    // may not yet.
    layout()->activate();
    std::string code;
    // The folder is made on the first making and reused by every later one.
    if (!folder_.created() &&
        !create_owned_folder(folder_, env_.runtime_folder, preview_folder_prefix, code)) {
        // An older loop must not go on playing beside a failure message.
        steady_->stop();
        if (on_failure)
            on_failure(code);
        return;
    }
    // A copy, so request_ keeps its unsized form for later remakes.
    LoopRequest request = *request_;
    request.size = size_for_view(request.media);
    request.folder = folder_.path();
    made_size_ = request.size;
    steady_->start(std::move(request));
}

void CompareWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompareWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize event restarts the timer, so a drag makes one loop, after it pauses.
    if (request_ && isVisible())
        resized_->start();
}

void CompareWindow::closeEvent(QCloseEvent* event)
{
    stop();
    // With no request, a pending timer tick or resize does nothing until follow() is called again.
    request_.reset();
    made_size_ = {};
    QWidget::closeEvent(event);
}

} // namespace calm
