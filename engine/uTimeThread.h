#pragma once

#include "uChronoSnapshot.h"
#include "uRunCount.h"
#include "uRunSettings.h"
#include "uWorkerThread.h"

#include <atomic>
#include <mutex>

// The counting worker of the tick engine: each wake (Resume) makes one tick of the run's count
// (TRunCount). The total may be moved during the run (SetTotal); whether beeps are on is read at
// every tick.
class TTimeThread final : public TParkedWorker
{
public:
    explicit TTimeThread(const TRunSettings& run);
    ~TTimeThread() override;

    // Switches the intermediate beeps on or off from any thread; the next tick follows.
    void SetBeepActive(bool value) { FBeepActive = value; }

    // A new total for the run, from any thread: between two ticks (see TRunCount::SetTotal).
    // Returns the latest tick as the new total leaves it.
    TTickResult SetTotal(quint32 total);

    // One tick made on the caller's thread; call it, and Current, only while the worker is
    // parked (WaitParked). Results may be called at any time.
    void NextTick();
    quint32 Current() const;
    TTickResult Results() const;

private:
    void Step() override; // the body of one wake: one tick

    // Held by each tick and each change of the total, so that a change falls between ticks.
    mutable std::mutex FTickLock;
    TRunCount FCount;
    std::atomic<bool> FBeepActive{false};
};
