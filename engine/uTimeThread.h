#pragma once

#include "uChronoSnapshot.h"
#include "uRunCount.h"
#include "uRunSettings.h"
#include "uWorkerThread.h"

#include <atomic>
#include <mutex>

// The counting worker of the tick engine: each wake (Resume) makes one tick of the run's count
// (TRunCount). Its count holds the run's total, the engine's only record of it; a move of the
// total (SetTotal) and each tick take the same lock, so a move falls between two ticks. Whether
// beeps are on is read at every tick.
class TTimeThread final : public TParkedWorker
{
public:
    explicit TTimeThread(const TRunSettings& run);
    ~TTimeThread() override;

    // Switches the intermediate beeps on or off from any thread; the next tick follows.
    void SetBeepActive(bool value) { FBeepActive = value; }

    // The run's total now, moves included; from any thread.
    quint32 Total() const;
    // A new total for the run, from any thread: between two ticks (see TRunCount::SetTotal). A
    // copy of the latest tick already in snapshot is made again with the new total. Returns the
    // latest tick as the new total leaves it.
    TTickResult SetTotal(quint32 total, TChronoSnapshot& snapshot);
    // Copies the latest tick into snapshot; from any thread, never in the middle of a tick or a
    // move of the total.
    void StoreResults(TChronoSnapshot& snapshot) const;

    // One tick made on the caller's thread; call it only while the worker is parked
    // (WaitParked). Results may be called at any time.
    void NextTick();
    TTickResult Results() const;

private:
    void Step() override; // the body of one wake: one tick

    // Held by each tick, each change of the total and each copy of a tick (see TMainThread for
    // the order of the engine's locks).
    mutable std::mutex FTickLock;
    TRunCount FCount;
    std::atomic<bool> FBeepActive{false};
};
