#pragma once
// What a screen reader learns of a Gauge: a progress bar whose value is the
// gauge's percentage, read as the painted text ("42%").

#include <QAccessibleWidget>

namespace calm {

class Gauge;

class AccessibleGauge final : public QAccessibleWidget, public QAccessibleValueInterface
{
  public:
    explicit AccessibleGauge(Gauge* gauge);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    // The job sets the value, never the reader.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    const Gauge& gauge() const;
};

// Answers QAccessible's question for a Gauge; installed by the first Gauge.
QAccessibleInterface* accessible_gauge_factory(const QString& class_name, QObject* object);

} // namespace calm
