#pragma once

#include <QAccessibleWidget>

class TCustomGaugeEx;

// The progress gauge as assistive technologies see it: a progress bar whose value is the
// percentage the gauge shows, 0 to 100, read-only.
class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TGaugeAccessible(TCustomGaugeEx* gauge);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TCustomGaugeEx* Gauge() const;
};
