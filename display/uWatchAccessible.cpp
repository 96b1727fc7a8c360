#include "uWatchAccessible.h"

#include "uGaugeAccessible.h"
#include "uGaugeEx.h"
#include "uImage.h"
#include "uPhaseNotice.h"
#include "uWatchChrono.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr quint8 LargestDigit = 9;

// The time's label: named with the window's spoken text, which the window keeps and announces.
class TWatchTimeAccessible : public QAccessibleWidget
{
public:
    explicit TWatchTimeAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* watch = qobject_cast<const TWatchChrono*>(widget()->parent());
        if (kind == QAccessible::Name && watch != nullptr)
            return watch->SpokenText();
        return QAccessibleWidget::text(kind);
    }
};

QChar DigitChar(quint8 digit)
{
    return QChar(u'0' + std::min(digit, LargestDigit));
}

QAccessibleInterface* DisplayAccessibleFactory(const QString& className, QObject* object)
{
    if (className == "TWatchChrono"_L1)
        return new TWatchChronoAccessible(static_cast<TWatchChrono*>(object));
    if (className == "TCustomGaugeEx"_L1)
        return new TGaugeAccessible(static_cast<TCustomGaugeEx*>(object));
    // The display's black panel carries the time: a label named with what the digits show.
    if (className == "TImage"_L1) {
        const auto* watch = qobject_cast<const TWatchChrono*>(object->parent());
        if (watch != nullptr && watch->Background() == object)
            return new TWatchTimeAccessible(static_cast<QWidget*>(object));
    }
    // Its phase notice: a notification, which screen readers read out when it appears, wherever
    // the focus is (Orca reads a notification on its "showing" state change).
    if (className == "TPhaseNotice"_L1)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}
} // namespace

QString WatchSpokenText(const std::array<quint8, 6>& digits, qint32 percent, TRunPhase phase)
{
    const std::array<QChar, 8> time{DigitChar(digits[0]), DigitChar(digits[1]), u':',
                                    DigitChar(digits[2]), DigitChar(digits[3]), u':',
                                    DigitChar(digits[4]), DigitChar(digits[5])};
    const QStringView shown(time.data(), qsizetype(time.size()));
    if (IsOvertimePhase(phase))
        return shown % u", dépassement"_s;
    return shown % u", "_s % QString::number(percent) % u" %"_s;
}

void InstallDisplayAccessibility()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(DisplayAccessibleFactory);
}

TWatchChronoAccessible::TWatchChronoAccessible(TWatchChrono* watch)
    : QAccessibleWidget(watch, QAccessible::Window)
{}

std::array<QWidget*, 3> TWatchChronoAccessible::Parts() const
{
    const auto* watch = static_cast<const TWatchChrono*>(widget());
    return {watch->Background(), watch->Gauge(), watch->PhaseNotice()};
}

int TWatchChronoAccessible::childCount() const
{
    return int(Parts().size());
}

QAccessibleInterface* TWatchChronoAccessible::child(int index) const
{
    const auto parts = Parts();
    if (index < 0 || index >= int(parts.size()))
        return nullptr;
    return QAccessible::queryAccessibleInterface(parts.at(size_t(index)));
}

int TWatchChronoAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr)
        return -1;
    const auto parts = Parts();
    const auto found = std::find(parts.begin(), parts.end(), child->object());
    return found == parts.end() ? -1 : int(found - parts.begin());
}
