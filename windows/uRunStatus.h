#pragma once

#include <QString>
#include <QtGlobal>

// Where the stopwatch stands, as a script reads it (--status, the D-Bus State property).
enum class TRunState : quint8
{
    Closed,   // the main window, no stopwatch open
    Ready,    // the stopwatch open, its run not started
    Running,  // counting
    Paused,   // started, then paused
    Overtime, // the time is up and the time past the end is counted (running or paused)
    Ended,    // the time is up: the end-of-run box is open, or the overtime count is full
};

// What a script reads of the stopwatch: its state, the time the display shows (or would show
// on opening, while closed), this run's total and the seconds run since Run.
struct TRunStatus
{
    TRunState State = TRunState::Closed;
    quint32 Shown = 0;
    quint32 Total = 0;
    quint32 Elapsed = 0;
    bool Warning = false; // in the warning time before the end (running or paused)

    bool operator==(const TRunStatus&) const = default;
};

// The state's name as scripts read it: "closed", "ready", "running", "paused", "overtime",
// "ended".
QString RunStateName(TRunState state);
// A time as the display shows it, HH:MM:SS (up to 99:59:59).
QString ShownText(quint32 seconds);
// The line --status prints: the state's name, a space and the time shown.
QString StatusLine(const TRunStatus& status);
