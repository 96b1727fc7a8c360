#pragma once

#include "uChronoSnapshot.h"
#include "uEngineThread.h"

#include <atomic>
#include <chrono>

// The counting worker of the tick engine: each wake makes one tick of the run. It reads the
// direction, the interval and the total from Config when it is created, and whether beeps are
// on at every tick.
class TTimeThread
{
public:
    TTimeThread();
    ~TTimeThread();
    TTimeThread(const TTimeThread&) = delete;
    TTimeThread& operator=(const TTimeThread&) = delete;

    void Resume(); // makes one tick
    void WaitParked();
    void Terminate();
    bool WaitFor(std::chrono::milliseconds limit);

    // The steps of a tick, and the state they leave. Call them, and read the state, only while
    // the worker is parked (WaitParked).
    void NextTick();
    void SplitCurrent();
    void SetElapsed(quint32 value);
    void ClearFinished() { FFinished = false; }
    quint32 Current() const { return FCurrent; }
    TTickResult Results() const;

private:
    void Execute(); // the body of one wake: the tick, its beep and its end test

    qint8 FStep = 1;       // +1 counting up, -1 counting down
    quint32 FInterval = 0; // seconds between intermediate beeps; 0: none
    quint32 FElapsed = 0;
    std::array<quint8, 3> FPartValues{};
    bool FBeepDue = false;
    bool FFinished = false;
    quint32 FCurrent = 0; // the time to show, in seconds
    std::array<bool, 3> FPartChanged{};
    quint32 FTotal = 0;
    const std::atomic<bool>* FBeepActive = nullptr;
    TParkedWorker FWorker; // last: joined before the fields above go
};
