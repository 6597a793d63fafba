/*
 * A horizontal QSlider over 0..100 with an increment of 10 that replaces Qt's track paging with
 * its own stepping. A left press on the thumb goes to QSlider as a drag. A left press on the track
 * records the pointer and its side, steps once and starts a 400 ms timer. Moves only update the
 * pointer, and the timer keeps stepping toward it until the thumb passes it or the button is
 * released. Keys are handled here, and changed() is emitted only at the end of a gesture.
 */
#include "slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <cmath>

namespace calm {

int stepped_value(int value, int direction, int increment, int minimum, int maximum)
{
    // The value is rounded to the nearest multiple before the step is taken. 37 moving +1 gives
    // base 40 and then 50; 34 moving -1 gives base 30 and then 20. The sum is in 64 bits and
    // clamped there.
    const long long base =
        std::llround(static_cast<double>(value) / increment) * static_cast<long long>(increment);
    const long long next = base + static_cast<long long>(direction) * increment;
    return static_cast<int>(std::clamp<long long>(next, minimum, maximum));
}

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setValue(0);
    setSingleStep(increment_);
    setPageStep(increment_);
    setFocusPolicy(Qt::StrongFocus);
    repeat_ = new QTimer(this);
    repeat_->setInterval(400);
    connect(repeat_, &QTimer::timeout, this, [this] {
        // While the pointer rests on the thumb, ticks do nothing, but the timer keeps running
        // until release.
        if (!on_handle(pointer_))
            step_toward(value_at(pointer_));
    });
}

void Slider::set_maximum(int maximum)
{
    // An equal or lower maximum is ignored; the minimum is 0 unless changed elsewhere.
    if (maximum > minimum())
        setMaximum(maximum);
}

bool Slider::on_handle(const QPoint& pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_Slider, &opt, pos, this) ==
           QStyle::SC_SliderHandle;
}

int Slider::value_at(const QPoint& pos) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // Positions map to the handle's centre. With a groove at x 0 and width 110 and a handle 10
    // wide, span is 100, and x 55 gives 55 - 5 = 50, which is value 50.
    const int span = groove.width() - handle.width();
    return QStyle::sliderValueFromPosition(
        minimum(), maximum(), pos.x() - groove.x() - handle.width() / 2, span, opt.upsideDown);
}

void Slider::step_toward(int target)
{
    // side_ was fixed at the press. Pressed right of the thumb (+1), a thumb that has overshot the
    // pointer gets direction -1 and stays, so it never swings back and forth.
    const int direction = target > value() ? 1 : -1;
    // Stop once the thumb has passed the pointer.
    if (side_ != 0 && direction != side_)
        return;
    setValue(stepped_value(value(), direction, increment_, minimum(), maximum()));
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // A non-left press on the thumb falls through to the next test and is ignored.
    if (on_handle(event->position().toPoint()) && event->button() == Qt::LeftButton) {
        dragging_ = true;
        QSlider::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    tracking_press_ = true;
    pointer_ = event->position().toPoint();
    // The side is taken before the first step, so the overshoot check in step_toward compares
    // against where the pointer was relative to the original thumb position.
    side_ = value_at(pointer_) > value() ? 1 : -1;
    step_toward(value_at(pointer_));
    repeat_->start();
    event->accept();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    // While tracking, QSlider never sees the moves, so nothing else moves the thumb.
    if (tracking_press_) {
        pointer_ = event->position().toPoint();
        event->accept();
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    if (tracking_press_) {
        tracking_press_ = false;
        side_ = 0;
        repeat_->stop();
        event->accept();
        // changed() is emitted even if the press moved nothing, such as a press at the thumb's own
        // value.
        emit changed();
        return;
    }
    QSlider::mouseReleaseEvent(event);
    // QSlider ends its drag first; dragging_ was set only for a left press on the thumb.
    if (dragging_) {
        dragging_ = false;
        emit changed();
    }
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    // Any of these modifiers leaves the key to the parent, and so do Up, Down and Page keys
    // through the default case.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        setValue(stepped_value(value(), -1, increment_, minimum(), maximum()));
        break;
    case Qt::Key_Right:
        setValue(stepped_value(value(), 1, increment_, minimum(), maximum()));
        break;
    case Qt::Key_Home:
        setValue(minimum());
        break;
    case Qt::Key_End:
        setValue(maximum());
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
    emit changed();
}

void Slider::wheelEvent(QWheelEvent* event)
{
    // A wheel turn is no finished gesture; it would move the thumb unseen.
    event->ignore();
}

} // namespace calm
