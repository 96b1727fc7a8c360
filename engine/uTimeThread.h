#pragma once

#include "uChronoSnapshot.h"
#include "uRunSettings.h"
#include "uWorkerThread.h"

#include <atomic>
#include <chrono>
#include <mutex>

// The counting worker of the tick engine: each wake (Resume) makes one tick of the run. The run's
// direction, interval and total are given when it is made; the total may be moved during the
// run (SetTotal); whether beeps are on is read at every tick.
class TTimeThread final : public TParkedWorker
{
public:
    explicit TTimeThread(const TRunSettings& run);
    ~TTimeThread() override;

    // Switches the intermediate beeps on or off from any thread; the next tick follows.
    void SetBeepActive(bool value) { FBeepActive = value; }

    // A new total for the run, from any thread: between two ticks. Counting down, the time to
    // show moves with it and every part of the latest tick counts as changed, so that the tick,
    // should it not be posted yet, brings the whole time to the display; the end falls on the
    // tick that reaches the new total. The beeps keep their rhythm. Returns the latest tick as
    // the new total leaves it.
    TTickResult SetTotal(quint32 total);

    // The steps of a tick, and the state they leave. Call them, and read the state, only while
    // the worker is parked (WaitParked); Results may be called at any time.
    void NextTick();
    void SplitCurrent();
    quint32 Current() const { return FCurrent; }
    TTickResult Results() const;

private:
    void Step() override; // the body of one wake: the tick, its beep and its end test
    TTickResult ResultsLocked() const;

    // Held by each tick and each change of the total, so that a change falls between ticks.
    mutable std::mutex FTickLock;

    qint8 FStep = 1;       // +1 counting up, -1 counting down
    quint32 FInterval = 0; // as in TRunSettings
    quint32 FElapsed = 0;
    std::array<quint8, 3> FPartValues{};
    bool FBeepDue = false;
    bool FFinished = false;
    quint32 FCurrent = 0; // the time to show, in seconds
    std::array<bool, 3> FPartChanged{};
    quint32 FTotal = 0;
    std::atomic<bool> FBeepActive{false};
};
