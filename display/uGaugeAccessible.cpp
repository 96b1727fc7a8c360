/*
 * Answers assistive technologies from the gauge itself and keeps no copy of the percentage, so
 * each reply is current. Qt reaches the value methods through interface_cast.
 */
#include "uGaugeAccessible.h"

#include "uGaugeEx.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int FullPercent = 100;
} // namespace

TGaugeAccessible::TGaugeAccessible(TCustomGaugeEx* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar)
{}

TCustomGaugeEx* TGaugeAccessible::Gauge() const
{
    // The constructor takes only a TCustomGaugeEx, so this downcast needs no check.
    return static_cast<TCustomGaugeEx*>(widget());
}

void* TGaugeAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the second base before it becomes void*; a plain this would
    // point at the wrong part.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TGaugeAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QString TGaugeAccessible::text(QAccessible::Text type) const
{
    // Position 30 of 40 reads "75 %" here, while currentValue gives the number 75.
    if (type == QAccessible::Value)
        return QString::number(Gauge()->Percent()) % u" %"_s;
    return QAccessibleWidget::text(type);
}

QVariant TGaugeAccessible::currentValue() const
{
    return Gauge()->Percent();
}

void TGaugeAccessible::setCurrentValue(const QVariant& /*value*/)
{
    // The run moves the gauge, nothing else.
}

QVariant TGaugeAccessible::maximumValue() const
{
    return FullPercent;
}

QVariant TGaugeAccessible::minimumValue() const
{
    return 0;
}

QVariant TGaugeAccessible::minimumStepSize() const
{
    return 1;
}
