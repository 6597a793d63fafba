#include "loop_view.h"

#include "core/preview/steady_loop.h"
#include "core/preview/yuv_frame.h"
#include "gui/widgets/image_view.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace calm {

namespace {

void convert(const unsigned char* frame, int width, int height, QImage& into)
{
    if (into.size() != QSize(width, height))
        into = QImage(width, height, QImage::Format_RGB32);
    // RGB32 rows are width * 4 bytes, with no padding, as the conversion writes them.
    yuv420_to_rgb32(frame, width, height, reinterpret_cast<std::uint32_t*>(into.bits()));
}

} // namespace

LoopView::LoopView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &LoopView::tick);
}

void LoopView::show_making()
{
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
    frame_ = -1;
    last_painted_ = -1;
    painted_ = 0;
    show();
    raise();
    // Ticks at twice the frame rate, so every frame meets a tick however the timer jitters.
    timer_->start(std::max(1, static_cast<int>(std::floor(500 / loop_->rate))));
    clock_.start();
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
    hide();
}

void LoopView::tick()
{
    if (!loop_)
        return;
    const auto at = static_cast<long long>(clock_.nsecsElapsed() * 1e-9 * loop_->rate);
    const int frame = static_cast<int>(at % loop_->frames);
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
        const QRect band(0, height() / 2 - 12, width(), 24);
        p.fillRect(band, QColor(0, 0, 0, 150));
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, text);
        return;
    }
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int half = width() / 2;
    const QRect left(0, 0, half - 1, height());
    const QRect right(half + 1, 0, width() - half - 1, height());
    p.drawImage(fitted_rect(before_.size(), left.size()).translated(left.topLeft()), before_);
    p.drawImage(fitted_rect(after_.size(), right.size()).translated(right.topLeft()), after_);
    if (frame_ != last_painted_) {
        last_painted_ = frame_;
        if (painted_++ == 0 && first_painted)
            first_painted();
    }
}

} // namespace calm
