#pragma once

#include "uChronoMessages.h"
#include "uChronoSnapshot.h"
#include "uRunSettings.h"
#include "uWorkerThread.h"

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class QObject;
class TTimeThread;

// One message of a batch: its destination, number and payload.
struct TChronoPost
{
    QObject* Receiver = nullptr;
    TChronoMessageId Message = WM_CHRONO_FINISHED;
    TChronoPayload Payload;

    bool operator==(const TChronoPost&) const = default;
};

// The messages of one tick, in the order of posting: progress, the phase when it changed (to the
// display, before the digits, so that they are drawn at once in the phase's colours), seconds,
// minutes and hours (units before tens), then beep, warning, final sound, the phase for the bar
// and finished. The batch itself has a fixed capacity; posting each message allocates its event.
struct TChronoBatch
{
    static constexpr int Capacity = 14;
    std::array<TChronoPost, Capacity> Posts{};
    int Count = 0;

    void Add(QObject* receiver, TChronoMessageId message, TChronoPayload payload = {});
};

// What the windows have been sent: the tens digits the display shows (hours, minutes, seconds)
// and the phase both windows know. The notifier skips a tens digit that has not changed.
struct TSentState
{
    std::array<quint8, 3> Tens{};
    TRunPhase Phase = TRunPhase::Normal;
};

// The tens digits (hours, minutes, seconds) on a display just reset for a run: zeros counting
// up, the total's tens digits counting down.
std::array<quint8, 3> InitialSentTens(TCountDirection direction, quint32 total);

// The batch for one tick. sent holds what the windows show and is brought up to date with what
// the batch posts.
TChronoBatch ComposeBatch(const TTickResult& tick, TSentState& sent, QObject* barWindow,
                          QObject* displayWindow);

// The batch that shows a new total at once, `elapsed` seconds into the run, the tick as the new
// total leaves it being `tick`: the new total, the phase when it changed, then the digits of the
// time shown that move (units before tens, seconds first): the time left counting down, the
// time past the end in overtime. sent is brought up to date like ComposeBatch's.
TChronoBatch ComposeTotalChange(const TRunSettings& run, quint32 oldTotal, quint32 newTotal,
                                quint32 elapsed, const TTickResult& tick, TSentState& sent,
                                QObject* barWindow, QObject* displayWindow);

// The notifier of the tick engine: each wake (Resume) posts the batch of the engine's latest
// snapshot, the progress and digits to the display window, the sound and end requests to the
// run bar.
class TMessageThread final : public TParkedWorker
{
public:
    // The run's direction and total set the tens the display starts with.
    TMessageThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run);
    ~TMessageThread() override;

    // The snapshot the batches are made of, and the counting worker, which holds the run's
    // total; given once, before the first wake.
    void AttachSnapshot(TChronoSnapshot& snapshot);
    void AttachCounter(TTimeThread& counter);
    // Called on the notifier's thread once each batch is posted, with whether it ended the run;
    // given once, before the first wake.
    void AttachAfterBatch(std::function<void(bool runEnded)> afterBatch);

    // Moves the run's total by delta seconds, from any thread, between two batches: the new
    // total is bounded by the time the windows have been sent (AdjustedTotal), the counting
    // worker takes it (and copies its latest tick again when already copied), then the windows
    // are sent the time, the phase and the total to show. Nothing changes, and this returns
    // nothing, when the bounds leave no room, once the end has been posted, or without a
    // counting worker.
    std::optional<quint32> ChangeTotal(qint32 delta);

private:
    void Step() override;
    void Post(const TChronoBatch& batch) const;

    TChronoSnapshot* FSnapshot = nullptr;
    TTimeThread* FCounter = nullptr;
    std::function<void(bool runEnded)> FAfterBatch;
    QObject* FBarWindow = nullptr;
    QObject* FDisplayWindow = nullptr;
    TRunSettings FRun; // as the run began; the counting worker has its total now

    // Held while a batch is made and posted, and through a whole move of the total, so that
    // the posts of a move and of the ticks never cross and two moves come one after the other.
    mutable std::mutex FPostLock;
    TSentState FSent;
    quint32 FPostedElapsed = 0; // the ticks the display has been sent
    bool FEndPosted = false;
};
