#pragma once

#include "uRunSettings.h"

#include <QtGlobal>
#include <array>
#include <mutex>

// The results of one tick of the counting worker. Components are indexed 0 hours, 1 minutes,
// 2 seconds.
struct TTickResult
{
    std::array<bool, 3> PartChanged{}; // this component changed at the tick
    std::array<quint8, 3> PartValues{};
    bool BeepDue = false;                // an intermediate beep falls on the tick
    quint32 Elapsed = 0;                 // ticks since the start of the run
    bool Finished = false;               // the tick is the final one of the run
    bool FinalDue = false;               // the time is up at this tick: the final sound
    bool WarningDue = false;             // the warning phase begins at this tick, by time passing
    TRunPhase Phase = TRunPhase::Normal; // the run's phase after the tick
    bool WarningArmed = false;           // the run has a warning phase

    bool operator==(const TTickResult&) const = default;
};

// The engine's copy of the latest tick: written by the pacing worker once per pass and, when the
// total moves, by the thread that moves it (the run bar's); read by the notifier. A short lock
// guards each copy.
class TChronoSnapshot
{
public:
    void Store(const TTickResult& tick);
    TTickResult Load() const;

private:
    mutable std::mutex FLock;
    TTickResult FTick;
};
