#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>

// Which way a run counts; the numbers are those stored in the settings (TypeInc).
enum class TCountDirection : qint32
{
    Up = 0,
    Down = 1,
};

// A stored direction: 0 counts up, anything else counts down.
constexpr TCountDirection CountDirectionOf(qint32 stored)
{
    return stored == 0 ? TCountDirection::Up : TCountDirection::Down;
}

// What one run needs to know, handed to the engine by the run bar when the run is made.
struct TRunSettings
{
    TCountDirection Direction = TCountDirection::Up;
    quint32 Total = 0;       // seconds; counting up, 0 runs without end
    quint32 Interval = 0;    // seconds between intermediate beeps; 0: none
    bool BeepActive = false; // at the start; the run bar may switch it during the run

    bool operator==(const TRunSettings&) const = default;
};

// The longest run the windows allow: 24 h 59 min 59 s.
inline constexpr quint32 MaxRunTotal = 24 * 3600 + 59 * 60 + 59;

// The total of a run moved by delta seconds while `shown` seconds of it have been shown:
// never past MaxRunTotal, never below shown + 1, so the run always has a second to go; a move
// the bounds leave no room for gives the total back unchanged. A count-up without end (total
// 0) has no total to move.
constexpr quint32 AdjustedTotal(TCountDirection direction, quint32 total, quint32 shown,
                                qint32 delta)
{
    if (direction == TCountDirection::Up && total == 0)
        return total;
    const qint64 wanted = qint64(total) + delta;
    if (delta > 0)
        return quint32(std::max<qint64>(total, std::min<qint64>(wanted, MaxRunTotal)));
    return quint32(std::min<qint64>(total, std::max<qint64>(wanted, qint64(shown) + 1)));
}

// The six digits HH MM SS of a duration in seconds, hours tens first; the hours are taken on
// 8 bits, as the settings' time value does.
constexpr std::array<quint8, 6> DigitsOf(quint32 seconds)
{
    const std::array<quint8, 3> parts{quint8(seconds / 3600u), quint8((seconds % 3600u) / 60u),
                                      quint8(seconds % 60u)};
    return {quint8(parts[0] / 10), quint8(parts[0] % 10), quint8(parts[1] / 10),
            quint8(parts[1] % 10), quint8(parts[2] / 10), quint8(parts[2] % 10)};
}
