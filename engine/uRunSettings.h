#pragma once

#include "uDuration.h"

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

// What a run does when its time is up; the numbers are those stored in the settings (EndMode).
enum class TEndMode : qint32
{
    Stop = 0,     // the final sound, the end-of-run box, then a fresh start
    Overtime = 1, // the final sound, then the time past the end is counted
};

// A stored end mode: 1 counts the overtime, anything else stops.
constexpr TEndMode EndModeOf(qint32 stored)
{
    return stored == 1 ? TEndMode::Overtime : TEndMode::Stop;
}

// What one run needs to know, handed to the engine by the run bar when the run is made.
struct TRunSettings
{
    TCountDirection Direction = TCountDirection::Up;
    quint32 Total = 0;       // seconds; counting up, 0 runs without end
    quint32 Interval = 0;    // seconds between intermediate beeps; 0: none
    bool BeepActive = false; // at the start; the run bar may switch it during the run
    // Seconds before the end at which the warning phase begins; 0: none. A run whose total
    // at its start is not longer than this has no warning phase.
    quint32 WarningTime = 0;
    TEndMode EndMode = TEndMode::Stop;
    bool EndFlash = false; // the digits flash briefly when the time is up

    bool operator==(const TRunSettings&) const = default;
};

// Where a run stands, as the class sees it. The numbers travel in WM_CHRONO_PHASE.
enum class TRunPhase : quint8
{
    Normal = 0,       // before the warning time, or no warning set
    Warning = 1,      // the warning time or less is left
    Ended = 2,        // the time is up and the run stopped (TEndMode::Stop)
    Overtime = 3,     // the time is up and the time past the end is counted
    OvertimeFull = 4, // the overtime count has reached the largest time the digits show
};

// Whether the time is past the run's end and counted on (or was, up to its largest).
constexpr bool IsOvertimePhase(TRunPhase phase)
{
    return phase == TRunPhase::Overtime || phase == TRunPhase::OvertimeFull;
}

// The largest time six digits HH:MM:SS show: 99:59:59. The overtime count stops there.
inline constexpr quint32 MaxShownSeconds = SecondsOf(99, 59, 59);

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
    const THourMinuteSecond split = SplitSeconds(seconds);
    const std::array<quint8, 3> parts{quint8(split.Hours), quint8(split.Minutes),
                                      quint8(split.Seconds)};
    return {quint8(parts[0] / 10), quint8(parts[0] % 10), quint8(parts[1] / 10),
            quint8(parts[1] % 10), quint8(parts[2] / 10), quint8(parts[2] % 10)};
}
