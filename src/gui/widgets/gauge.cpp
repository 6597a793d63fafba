/*
 * Keeps a progress value clamped into a range and paints it as a green bar with the percentage
 * centred in two colours. When the percentage changes, it notifies accessibility. The first Gauge
 * constructed registers accessible_gauge_factory, and set_range and set_progress both go through
 * the same clamping path.
 */
#include "gauge.h"

#include "accessible_gauge.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

namespace calm {

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    // A function-local static is initialised once and thread-safely, so the factory is installed
    // once however many gauges are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessible_gauge_factory);
        return true;
    }();
    (void)installed;
}

void Gauge::set_range(int minimum, int maximum)
{
    if (maximum <= minimum)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    // Re-clamps the old progress into the new range: progress 80 under a new range 0..50 becomes
    // 50.
    set_progress(progress_);
}

void Gauge::set_progress(int value)
{
    const int clamped = std::clamp(value, minimum_, maximum_);
    // An unchanged value costs no repaint and no accessibility event.
    if (clamped == progress_)
        return;
    const int before = percent();
    progress_ = clamped;
    update();
    // A screen reader hears the percentage, so only its changes are told.
    if (percent() != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, percent());
        QAccessible::updateAccessibility(&event);
    }
}

int Gauge::percent() const
{
    // In 64 bits, so a wide range cannot overflow the product.
    const long long done = static_cast<long long>(progress_) - minimum_;
    const long long span = static_cast<long long>(maximum_) - minimum_;
    // span is never zero, since set_range refuses max <= min. The division truncates: range 0..3
    // at progress 2 gives 200 / 3 = 66.
    return static_cast<int>(done * 100 / span);
}

QString Gauge::text() const
{
    return QString::number(percent()) + QLatin1Char('%');
}

void Gauge::paintEvent(QPaintEvent*)
{
    const QColor bar(0, 128, 0);
    const QColor back(Qt::white);
    QPainter p(this);
    // The frame rectangle is one pixel smaller because drawRect with a one-pixel pen reaches one
    // pixel past the right and bottom edges.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);

    const long long span = static_cast<long long>(maximum_) - minimum_;
    // The bar's width uses the same 64-bit proportion: range 0..100 at 42 with a 200 px interior
    // fills 84 px.
    const int filled =
        static_cast<int>((static_cast<long long>(progress_) - minimum_) * inside.width() / span);
    const QRect done(inside.left(), inside.top(), filled, inside.height());
    const QRect rest(inside.left() + filled, inside.top(), inside.width() - filled,
                     inside.height());
    p.fillRect(done, bar);
    p.fillRect(rest, back);

    // The text takes the other colour over each part, so it reads on both.
    p.setFont(font());
    // The text is drawn twice over the whole interior, each time clipped to one part, so the
    // colour switches exactly at the bar's edge.
    p.setClipRect(done);
    p.setPen(back);
    p.drawText(inside, Qt::AlignCenter, text());
    p.setClipRect(rest);
    p.setPen(bar);
    p.drawText(inside, Qt::AlignCenter, text());
    p.setClipping(false);

    p.setPen(Qt::black);
    p.drawRect(frame);
}

} // namespace calm
