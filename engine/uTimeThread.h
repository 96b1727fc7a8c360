#pragma once

#include "uChronoSnapshot.h"
#include "uRunSettings.h"
#include "uWorkerThread.h"

#include <atomic>
#include <chrono>

// The counting worker of the tick engine: each wake (Resume) makes one tick of the run. The run's
// direction, interval and total are given when it is made; whether beeps are on is read at
// every tick.
class TTimeThread final : public TParkedWorker
{
public:
    explicit TTimeThread(const TRunSettings& run);
    ~TTimeThread() override;

    // Switches the intermediate beeps on or off from any thread; the next tick follows.
    void SetBeepActive(bool value) { FBeepActive = value; }

    // The steps of a tick, and the state they leave. Call them, and read the state, only while
    // the worker is parked (WaitParked).
    void NextTick();
    void SplitCurrent();
    quint32 Current() const { return FCurrent; }
    TTickResult Results() const;

private:
    void Step() override; // the body of one wake: the tick, its beep and its end test

    qint8 FStep = 1;       // +1 counting up, -1 counting down
    quint32 FInterval = 0; // seconds between intermediate beeps; 0: none
    quint32 FElapsed = 0;
    std::array<quint8, 3> FPartValues{};
    bool FBeepDue = false;
    bool FFinished = false;
    quint32 FCurrent = 0; // the time to show, in seconds
    std::array<bool, 3> FPartChanged{};
    quint32 FTotal = 0;
    std::atomic<bool> FBeepActive{false};
};
