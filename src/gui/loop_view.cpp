/*
 * play() holds a shared loop and starts a precise timer. Each tick() takes the frame index from
 * elapsed time and the loop's rate, converts both halves to RGB32 images and asks for a repaint.
 * paintEvent draws them into before_rect and after_rect, two halves with a two-column gap between
 * them. Without a loop it paints a translucent "Steadying…" band over the still frame beneath.
 * Each distinct painted frame is counted, and the first one calls first_painted.
 */
#include "loop_view.h"

#include "core/preview/steady_loop.h"
#include "core/preview/yuv_frame.h"
#include "gui/widgets/image_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace calm {

namespace {

void convert(const unsigned char* frame, int width, int height, QImage& into)
{
    // The images are reused tick to tick and reallocated only when the frame size changes.
    if (into.size() != QSize(width, height))
        into = QImage(width, height, QImage::Format_RGB32);
    // RGB32 rows are width * 4 bytes, with no padding, as the conversion writes them.
    yuv420_to_rgb32(frame, width, height, reinterpret_cast<std::uint32_t*>(into.bits()));
}

QLabel* half_label(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Readable over any picture.
    label->setStyleSheet(
        QStringLiteral("color: white; background-color: rgba(0, 0, 0, 150); padding: 1px 4px;"));
    label->hide();
    return label;
}

} // namespace

LoopView::LoopView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    before_label_ = half_label(tr("Before"), QStringLiteral("before_label"), this);
    after_label_ = half_label(tr("After"), QStringLiteral("after_label"), this);
    hide();
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &LoopView::tick);
}

void LoopView::show_making()
{
    // Dropping the loop makes paintEvent draw the making band instead of frames.
    stop();
    show();
    raise();
    update();
}

void LoopView::play(std::shared_ptr<const SteadyLoop> loop)
{
    loop_ = std::move(loop);
    // It covers the still frame now: nothing beneath is painted again each frame.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // -1 matches no frame, so the first tick always converts and paints.
    frame_ = -1;
    last_painted_ = -1;
    painted_ = 0;
    show();
    raise();
    place_labels();
    before_label_->show();
    after_label_->show();
    // Ticks at twice the frame rate, so every frame meets a tick however the timer jitters.
    timer_->start(std::max(1, static_cast<int>(std::floor(500 / loop_->rate))));
    clock_.start();
    // Frame 0 shows at once rather than a whole interval later.
    tick();
}

void LoopView::stop()
{
    timer_->stop();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    loop_.reset();
    before_ = QImage();
    after_ = QImage();
    frame_ = -1;
    before_label_->hide();
    after_label_->hide();
    hide();
}

QRect LoopView::before_rect() const
{
    if (!loop_)
        return {};
    const QRect half(0, 0, width() / 2 - 1, height());
    return fitted_rect(QSize(loop_->width, loop_->height), half.size()).translated(half.topLeft());
}

QRect LoopView::after_rect() const
{
    if (!loop_)
        return {};
    const int middle = width() / 2;
    // For width 429: middle 214, the before half spans 213 columns from 0, and the after half
    // spans 214 from 215, leaving columns 213 and 214 bare.
    const QRect half(middle + 1, 0, width() - middle - 1, height());
    return fitted_rect(QSize(loop_->width, loop_->height), half.size()).translated(half.topLeft());
}

void LoopView::place_labels()
{
    // In each picture's top left corner, a little way in.
    const int inset = std::max(2, height() / 60);
    for (auto [label, rect] :
         {std::pair{before_label_, before_rect()}, {after_label_, after_rect()}}) {
        label->adjustSize();
        label->move(rect.topLeft() + QPoint(inset, inset));
    }
}

void LoopView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Labels with a style sheet of their own take the view's font only when told.
    if (event->type() == QEvent::FontChange) {
        before_label_->setFont(font());
        after_label_->setFont(font());
        place_labels();
    }
}

void LoopView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place_labels();
}

void LoopView::tick()
{
    if (!loop_)
        return;
    // Whole frames since play(), wrapped by the loop's length: 2.5 s at 25 fps is 62, and with 50
    // frames that is frame 12.
    const auto at = static_cast<long long>(clock_.nsecsElapsed() * 1e-9 * loop_->rate);
    const int frame = static_cast<int>(at % loop_->frames);
    // Ticks come at twice the frame rate, so about half find the same frame and skip the
    // conversion.
    if (frame == frame_)
        return;
    frame_ = frame;
    convert(loop_->before_frame(frame), loop_->width, loop_->height, before_);
    convert(loop_->after_frame(frame), loop_->width, loop_->height, after_);
    update();
}

void LoopView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!loop_) {
        // Over the still frame beneath.
        const QString text = tr("Steadying…");
        // A 24-pixel band across the middle, dark and translucent so the frame beneath still
        // shows.
        const QRect band(0, height() / 2 - 12, width(), 24);
        p.fillRect(band, QColor(0, 0, 0, 150));
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, text);
        return;
    }
    // With WA_OpaquePaintEvent set nothing is cleared beforehand, so the gaps and margins around
    // the pictures are filled here.
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(before_rect(), before_);
    p.drawImage(after_rect(), after_);
    // Repaints of the same frame, from expose or resize, are not counted again.
    if (frame_ != last_painted_) {
        last_painted_ = frame_;
        // Only the first counted frame after play() calls it.
        if (painted_++ == 0 && first_painted)
            first_painted();
    }
}

} // namespace calm
