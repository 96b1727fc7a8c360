#pragma once

#include "uChronoSnapshot.h"
#include "uRunSettings.h"

// The count of one run, tick by tick, without threads: the time to show split into hours,
// minutes and seconds, the beeps, the warning, the end and the overtime past it. The counting
// worker makes its ticks with it, under its own lock.
//
// The time shown is the time run counting up, the time left counting down; once a run whose end
// mode counts the overtime is past its total, it is the time past the end, which stops at
// MaxShownSeconds. A count-up with a total of 0 runs without end.
class TRunCount
{
public:
    explicit TRunCount(const TRunSettings& run);

    // One second more: the new time shown and what falls on it. beepActive is whether the
    // intermediate beeps are on at this tick.
    void Tick(bool beepActive);
    // A new total, between two ticks: the time shown follows it (every part then counts as
    // changed, so that a tick not posted yet brings the whole time), and so do the phase and the
    // end. What fell on the latest tick (beep, warning, final sound) stays with it. Before the
    // first tick, the new total also decides whether the run has a warning phase.
    void SetTotal(quint32 total);

    TTickResult Results() const;
    quint32 Current() const { return FCurrent; }
    quint32 Total() const { return FTotal; }
    bool Armed() const { return FWarningArmed; }

private:
    bool Bounded() const; // the run has an end
    bool TimeUp() const;  // the total has been run
    quint32 ShownNow() const;
    TRunPhase PhaseNow() const;
    bool FinishedNow() const; // from the phase: call after it is set
    void Split();

    TRunSettings FRun; // as the run began; its total is FTotal
    quint32 FTotal;
    quint32 FElapsed = 0;
    quint32 FCurrent = 0;
    bool FWarningArmed = false; // the run is longer than its warning time
    bool FWarned = false;       // the warning cue has been given
    bool FWasUp = false;        // the time was up at the last tick or move
    std::array<quint8, 3> FPartValues{};
    std::array<bool, 3> FPartChanged{};
    bool FBeepDue = false;
    bool FWarningDue = false;
    bool FFinalDue = false;
    bool FFinished = false;
    TRunPhase FPhase = TRunPhase::Normal;
};

// What six digits show of a run at `elapsed` seconds under `total`: see TRunCount.
quint32 ShownSeconds(TCountDirection direction, TEndMode endMode, quint32 total, quint32 elapsed);
// Whether a run of `total` seconds has a warning phase: it is longer than its warning time.
bool WarningArmed(const TRunSettings& run, quint32 total);
// The phase of a run at `elapsed` seconds under `total`; `armed` as WarningArmed said when the
// run began.
TRunPhase PhaseOf(const TRunSettings& run, bool armed, quint32 total, quint32 elapsed);
