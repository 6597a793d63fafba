/*
 * Presents a Gauge to Qt accessibility as a progress bar with a value interface fixed at 0 to 100.
 * accessible_gauge_factory builds one when Qt asks about an object of class calm::Gauge, and every
 * value is read live from the gauge.
 */
#include "accessible_gauge.h"

#include "gauge.h"

namespace calm {

AccessibleGauge::AccessibleGauge(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar)
{
}

const Gauge& AccessibleGauge::gauge() const
{
    // object() is the Gauge handed to the constructor, so the static_cast holds.
    return *static_cast<const Gauge*>(object());
}

void* AccessibleGauge::interface_cast(QAccessible::InterfaceType type)
{
    // Only the value interface is added here; every other interface type goes to the widget base.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleGauge::text(QAccessible::Text t) const
{
    // The value text is the painted "42%", not the bare number.
    if (t == QAccessible::Value)
        return gauge().text();
    return QAccessibleWidget::text(t);
}

QVariant AccessibleGauge::currentValue() const
{
    return gauge().percent();
}

QVariant AccessibleGauge::maximumValue() const
{
    // The range is the percentage, not the gauge's own range: a gauge over 50..150 at 100 reports
    // 50 of 100.
    return 100;
}

QVariant AccessibleGauge::minimumValue() const
{
    return 0;
}

QVariant AccessibleGauge::minimumStepSize() const
{
    return 1;
}

QAccessibleInterface* accessible_gauge_factory(const QString& class_name, QObject* object)
{
    // The name is the meta-object's class name including the namespace. Other objects get null, so
    // Qt can try its other factories.
    if (class_name == QLatin1String("calm::Gauge") && object && object->isWidgetType())
        return new AccessibleGauge(static_cast<Gauge*>(object));
    return nullptr;
}

} // namespace calm
