#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace vavedav {

// A monotonic clock: milliseconds since some fixed, unspecified moment.
using TClock = std::function<qint64()>;

// The real clock: a QElapsedTimer started when the function is made.
TClock SteadyClock();

// "HH:MM:SS,t" for an elapsed time; seconds and tenths are cut, not rounded. The hours go on
// counting past 23 instead of starting again at 00.
QString ClockText(qint64 elapsedMs);

// The elapsed seconds rounded to `decimals` (1 or 2) with "." as the decimal point, padded on the
// left with blanks to at least five characters: 4.5 s with one decimal gives "  4.5".
QString SecondsField(qint64 elapsedMs, int decimals);

// The whole number at the start of a text (its leading digits), 0 when there are none; a number
// too large for an int comes back as the largest int.
int LeadingNumber(const QString& text);

// The log's text as it goes to the clipboard: every line ended by CR LF.
QString ClipboardText(const QString& logText);

// The application's title from the program file's name: the name up to its first ".", its first
// character kept as it is and the others in lower case. Vardule has its own
// (base/uProgramName.h).
QString ApplicationTitle(const QString& fileName);

// The clock's state: the moment of the last reset, the last tick's elapsed time, the last top
// and the interval between tops. All times are milliseconds of the clock given.
class TTopsClock
{
public:
    struct TTick
    {
        QString clockText; // what the large clock shows
        bool top = false;  // the interval has passed: beep and show topText
        QString topText;   // the elapsed seconds of the top, when there is one
    };

    explicit TTopsClock(TClock clock);

    // Starts counting from now again; the interval is kept.
    void Reset();
    // One tick of the 100 ms timer: measures the elapsed time and decides whether a top happens.
    TTick Tick();

    qint64 ElapsedTime() const { return FElapsedTime; }
    qint64 LastTopTime() const { return FLastTopTime; }
    int TopInterval() const { return FTopInterval; }
    void SetTopInterval(int seconds) { FTopInterval = seconds; }

private:
    TClock FClock;
    qint64 FStartTime = 0;
    qint64 FElapsedTime = 0;
    qint64 FLastTopTime = 0;
    int FTopInterval = 0;
};

} // namespace vavedav
