#pragma once

#include "uChronoSnapshot.h"
#include "uMessageThread.h"
#include "uTimeThread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

// Where the steps of a pass fall in running time: pass k starts at (k - 1) x PassLength, its
// snapshot is copied CopyAt later and the notifier is woken NotifyAt after the pass's start.
struct TPacing
{
    std::chrono::nanoseconds PassLength = std::chrono::seconds(1);
    std::chrono::nanoseconds CopyAt = std::chrono::milliseconds(500);
    std::chrono::nanoseconds NotifyAt = std::chrono::milliseconds(999);

    // The real pacing with every span divided by divisor (at least 1).
    static TPacing Scaled(int divisor);
};

// The tick engine of one run: the pacing worker, which owns the counting worker and the
// notifier. Passes are paced by deadlines on the monotonic clock, so a run does not drift;
// a pause freezes the running time and Resume continues the pass where it stopped.
class TMainThread
{
public:
    // Builds the engine parked; reads the run's settings from Config. The two windows receive
    // the posted messages and must outlive the engine.
    TMainThread(QObject* barWindow, QObject* displayWindow, const TPacing& pacing = {});
    // Joins every thread: the engine posts nothing once destroyed, whatever its state.
    ~TMainThread();
    TMainThread(const TMainThread&) = delete;
    TMainThread& operator=(const TMainThread&) = delete;

    void Resume();    // starts the run, or continues it after a pause
    void Suspend();   // pauses the run
    void Terminate(); // ends the run after the pass being made
    // Waits at most limit for the pacing worker to end; true when it has.
    bool WaitFor(std::chrono::milliseconds limit);

    bool Suspended() const;
    bool Terminated() const;

private:
    void Execute();
    // Waits until the running time reaches target; false when the engine is being destroyed.
    bool WaitUntilRunning(std::chrono::nanoseconds target);

    std::unique_ptr<TTimeThread> FTimeThread;
    QObject* FBarWindow = nullptr;
    QObject* FDisplayWindow = nullptr;
    TChronoSnapshot FSnapshot;
    std::unique_ptr<TMessageThread> FMessageThread;
    TPacing FPacing;

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FStarted = false;
    bool FPaused = false;
    bool FStopRequested = false;
    bool FQuit = false;
    bool FEnded = false;
    std::chrono::steady_clock::time_point FBase;     // where running time 0 lies
    std::chrono::steady_clock::time_point FPausedAt; // when the running time froze
    std::thread FThread;
};
