#pragma once

// The tick engine of one run, and how its threads share it.
//
// Threads:
// - the run bar's (the user-interface thread) makes the engine, calls Resume, Suspend,
//   SetBeepActive and AdjustTotal, and destroys it, which joins the three others at once;
// - the pacing worker (TMainThread::Body) keeps the passes' deadlines, copies each pass's tick
//   into the snapshot and wakes the notifier;
// - the notifier (TMessageThread) posts each batch to the two windows, then wakes the counting
//   worker for the next tick, or marks the run's end (AfterBatch);
// - the counting worker (TTimeThread) makes one tick of the run's count per wake.
//
// Owners:
// - the running time (started, paused, where running time 0 lies, when the pause came) and
//   whether the end has been posted: the pacing worker's object, under its FLock;
// - the count, and with it the run's total: the counting worker, under its FTickLock. Nothing
//   else keeps the total: the notifier asks the counting worker for it, the display is sent it;
// - the latest tick copied for the notifier: the snapshot, under its own lock; written by the
//   pacing worker once a pass and, on a move of the total, by the thread that moves it;
// - what the windows have been sent (the tens shown, the phase, the ticks posted, the end):
//   the notifier, under its FPostLock;
// - each worker's wakes and its life: its own FLock (TWorkerThread).
//
// Lock order, outermost first: a thread holding one of these takes only those after it.
//   notifier's FPostLock -> counting worker's FTickLock -> snapshot's lock
// A move of the total (AdjustTotal) takes all three in that order: the notifier's, so that the
// move falls between two batches and no other move crosses it; the counting worker's, to move
// the total and copy its latest tick again when that tick is already in the snapshot; the
// snapshot's for that copy. The pacing worker's copy takes the last two, a batch the first and
// the last. The workers' FLocks guard only their own flags and wakes, and are held with no other
// lock but in one place: AfterBatch, on the notifier's thread, wakes the counting worker (its
// FLock) under the pacing worker's FLock. Six locks in all: these three FLocks and the three
// above.

#include "uChronoSnapshot.h"
#include "uMessageThread.h"
#include "uRunSettings.h"
#include "uTimeThread.h"
#include "uWorkerThread.h"

#include <chrono>
#include <memory>
#include <optional>

class QObject;

// Where a pass falls in running time: pass k, counted from 0, starts at k x PassLength and ends
// NotifyAt later, when the pacing worker copies the pass's tick into the snapshot and wakes the
// notifier. The tick of pass 0 is made at the first Resume; each later one as soon as the batch
// before it is posted, by the notifier waking the counting worker (PassLength - NotifyAt before
// the pass's start). So the pacing worker wakes once a pass, at its deadline. A copy made earlier
// in the pass would hold the same values: nothing but a move of the total changes the counting
// worker's results between its tick and the notification, and a move also updates a copy
// already made.
struct TPacing
{
    std::chrono::nanoseconds PassLength = std::chrono::seconds(1);
    std::chrono::nanoseconds NotifyAt = std::chrono::milliseconds(999);

    // The real pacing with every span divided by divisor (at least 1).
    static TPacing Scaled(int divisor);
};

// The tick engine of one run: the pacing worker, which owns the counting worker and the
// notifier. Passes are paced by deadlines on the monotonic clock, so a run does not drift;
// a pause freezes the running time and Resume continues the pass where it stopped.
class TMainThread final : public TWorkerThread
{
public:
    // Builds the engine parked for the run. The two windows receive the posted messages and
    // must outlive the engine.
    TMainThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run,
                const TPacing& pacing = {});
    // Joins every thread: the engine posts nothing once destroyed, whatever its state.
    ~TMainThread() override;

    void Resume();  // starts the run, or continues it after a pause
    void Suspend(); // pauses the run

    // Switches the intermediate beeps on or off; from the next tick on.
    void SetBeepActive(bool value);

    // Moves the total of this run by delta seconds, before the first Resume, running or
    // paused: counting down, the display shows the time left moved at once; the gauge is
    // measured against the new total at once; the beeps keep their rhythm. The total stays
    // within AdjustedTotal's bounds, the seconds shown giving the time already run. Returns
    // the new total, or nothing when the bounds leave no room, the run has no total (a count-up
    // without end) or its end has been posted.
    std::optional<quint32> AdjustTotal(qint32 delta);

private:
    void Body() override;
    // Waits until the running time reaches target; false when the engine is being destroyed or
    // its end has been posted.
    bool WaitUntilRunning(std::chrono::nanoseconds target);
    // On the notifier's thread, after each batch: the next tick, or the end of the pacing.
    void AfterBatch(bool runEnded);

    TChronoSnapshot FSnapshot;
    std::unique_ptr<TTimeThread> FTimeThread;
    std::unique_ptr<TMessageThread> FMessageThread;
    TPacing FPacing;

    // Guarded by FLock.
    bool FStarted = false;
    bool FPaused = false;
    bool FRunEnded = false;                          // the final batch is posted
    std::chrono::steady_clock::time_point FBase;     // where running time 0 lies
    std::chrono::steady_clock::time_point FPausedAt; // when the running time froze
};
