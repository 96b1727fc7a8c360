#pragma once

#include "uChronoSnapshot.h"
#include "uMessageThread.h"
#include "uRunSettings.h"
#include "uTimeThread.h"
#include "uWorkerThread.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

// Where a pass falls in running time: pass k starts at (k - 1) x PassLength and ends NotifyAt
// later, when the pacing worker copies the pass's tick into the snapshot and wakes the notifier.
// The tick of the first pass is made at Run; each later one as soon as the batch before it is
// posted, by the notifier waking the counting worker (PassLength - NotifyAt before the pass's
// start). So the pacing worker wakes once a pass, at its deadline. A copy made earlier in the
// pass would hold the same values: nothing but a move of the total changes the counting worker's
// results between its tick and the notification, and a move also updates a copy already made.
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
    // Taken by a change of the total and by the copy of a tick into the snapshot: a tick copied
    // is never older than the total.
    std::mutex FAdjustLock;

    // Guarded by FLock.
    bool FStarted = false;
    bool FPaused = false;
    bool FRunEnded = false;                          // the final batch is posted
    std::chrono::steady_clock::time_point FBase;     // where running time 0 lies
    std::chrono::steady_clock::time_point FPausedAt; // when the running time froze
};
