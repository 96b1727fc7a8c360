#pragma once

#include <QtGlobal>

// The arithmetic of the stopwatch's durations, in whole seconds, for every part of the program.

inline constexpr quint32 SecondsPerMinute = 60;
inline constexpr quint32 SecondsPerHour = 60 * SecondsPerMinute;

// A duration split into hours, minutes (0 to 59) and seconds (0 to 59).
struct THourMinuteSecond
{
    quint32 Hours = 0;
    quint32 Minutes = 0;
    quint32 Seconds = 0;

    bool operator==(const THourMinuteSecond&) const = default;
};

constexpr THourMinuteSecond SplitSeconds(quint32 seconds)
{
    return {seconds / SecondsPerHour, seconds % SecondsPerHour / SecondsPerMinute,
            seconds % SecondsPerMinute};
}

constexpr quint32 SecondsOf(quint32 hours, quint32 minutes, quint32 seconds)
{
    return hours * SecondsPerHour + minutes * SecondsPerMinute + seconds;
}

// The longest run the windows offer and a move of the total allows: 24 h 59 min 59 s.
inline constexpr quint32 MaxRunTotal = SecondsOf(24, 59, 59);
