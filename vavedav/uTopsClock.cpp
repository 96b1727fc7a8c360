/*
 * Turns a millisecond clock into display texts and decides when a top is due. Reset() stores the
 * start time that Tick() subtracts from the clock; as each tick measures afresh, late ticks add no
 * drift to the time shown. The text functions keep no state.
 */
#include "uTopsClock.h"

#include <QElapsedTimer>
#include <QStringList>
#include <limits>
#include <memory>

namespace vavedav {

TClock SteadyClock()
{
    // std::function needs a copyable callable, so the timer is shared: every copy of the clock
    // counts from the same start.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

QString ClockText(qint64 elapsedMs)
{
    if (elapsedMs < 0)
        elapsedMs = 0;
    const qint64 seconds = elapsedMs / 1000;
    const qint64 tenths = (elapsedMs % 1000) / 100;
    // For 3723456 ms, seconds is 3723 and tenths is 4, which gives "01:02:03,4".
    return QStringLiteral("%1:%2:%3,%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths);
}

QString SecondsField(qint64 elapsedMs, int decimals)
{
    if (elapsedMs < 0)
        elapsedMs = 0;
    decimals = qBound(1, decimals, 2);
    // Whole milliseconds, rounded half up in integers, so that no binary fraction can turn
    // 65.45 into 65.4.
    const qint64 unit = decimals == 1 ? 100 : 10;
    // Rounding before the split lets a carry reach the whole seconds: 59960 ms with one decimal
    // gives 600, shown as " 60.0".
    const qint64 scaled = (elapsedMs + unit / 2) / unit;
    const qint64 perSecond = 1000 / unit;
    return QStringLiteral("%1.%2")
        .arg(scaled / perSecond)
        .arg(scaled % perSecond, decimals, 10, QLatin1Char('0'))
        .rightJustified(5, QLatin1Char(' '));
}

int LeadingNumber(const QString& text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Checked at each digit, so that a long run of digits cannot overflow the 64-bit value
        // either.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

QString ClipboardText(const QString& logText)
{
    QString normalised = logText;
    // The pairs go first: replacing lone CRs before them would turn each CR LF into two line ends.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A final line end leaves an empty last piece, which would add a blank line; an empty text
    // stays empty.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return text;
}

QString ApplicationTitle(const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

TTopsClock::TTopsClock(TClock clock) : FClock(std::move(clock)) {}

void TTopsClock::Reset()
{
    FStartTime = FClock();
    FLastTopTime = 0;
}

TTopsClock::TTick TTopsClock::Tick()
{
    TTick tick;
    FElapsedTime = FClock() - FStartTime;
    tick.clockText = ClockText(FElapsedTime);
    // The comparison is strict: with a 5 s interval, 5000 ms gives no top, but 5040 ms does and
    // stores 5000, so the next comes after 10000.
    if (FElapsedTime - FLastTopTime > qint64(FTopInterval) * 1000) {
        tick.top = true;
        // Tops stay on whole seconds, so the tick's delay does not add up from top to top.
        FLastTopTime = FElapsedTime / 1000 * 1000;
        tick.topText = SecondsField(FElapsedTime, 2);
    }
    return tick;
}

} // namespace vavedav
