/*
 * Turns tick results and moves of the total into ordered messages and posts them to the display
 * window and the run bar. Each wake runs Step, which loads the snapshot, has ComposeBatch build
 * the batch and posts it; ChangeTotal does the like for a new total, on its caller's thread. Both
 * work under FPostLock and share FSent, the record of what the windows have been sent, by which
 * unchanged tens digits and phases are skipped. Without a snapshot a wake does nothing, and the
 * total cannot move without a counter as well.
 */
#include "uMessageThread.h"

#include "uChronoMessages.h"
#include "uRunCount.h"
#include "uTimeThread.h"

void TChronoBatch::Add(QObject* receiver, TChronoMessageId message, TChronoPayload payload)
{
    // A message past the capacity is dropped. One tick needs 13 at most: progress, phase, six
    // digits, beep, warning, final sound, bar phase and finished.
    if (Count < Capacity)
        Posts[static_cast<std::size_t>(Count++)] = {receiver, message, payload};
}

std::array<quint8, 3> InitialSentTens(TCountDirection direction, quint32 total)
{
    if (direction == TCountDirection::Up)
        return {0, 0, 0};
    // The even places hold the tens: 45296 seconds is 12:34:56, which gives {1, 3, 5}.
    const std::array<quint8, 6> digits = DigitsOf(total);
    return {digits[0], digits[2], digits[4]};
}

namespace {
// The phase, to the display at once and to the bar, when it is not the one they know.
void AddPhase(TChronoBatch& batch, TRunPhase phase, TSentState& sent, QObject* displayWindow)
{
    // Leaves sent.Phase alone: AddBarPhase, called later for the same batch, still has to see the
    // change and is the one that records it.
    if (phase != sent.Phase)
        batch.Add(displayWindow, WM_CHRONO_PHASE, TPhaseReached{phase});
}

void AddBarPhase(TChronoBatch& batch, TRunPhase phase, TSentState& sent, QObject* barWindow)
{
    if (phase == sent.Phase)
        return;
    batch.Add(barWindow, WM_CHRONO_BARPHASE, TPhaseReached{phase});
    sent.Phase = phase;
}
} // namespace

TChronoBatch ComposeBatch(const TTickResult& tick, TSentState& sent, QObject* barWindow,
                          QObject* displayWindow)
{
    TChronoBatch batch;
    batch.Add(displayWindow, WM_CHRONO_PROGRESS, TProgress{tick.Elapsed});
    AddPhase(batch, tick.Phase, sent, displayWindow);
    for (int c = 2; c >= 0; --c) {
        const auto part = static_cast<std::size_t>(c);
        if (!tick.PartChanged[part])
            continue;
        const quint8 value = tick.PartValues[part];
        batch.Add(displayWindow, WM_CHRONO_DIGIT,
                  TDigitShown{static_cast<quint8>(2 * c + 1), static_cast<quint8>(value % 10)});
        const auto tens = static_cast<quint8>(value / 10);
        // From 09 to 10 seconds, 0 goes to place 5 and then 1 to place 4; from 10 to 11 just the
        // units are posted.
        if (tens != sent.Tens[part]) {
            batch.Add(displayWindow, WM_CHRONO_DIGIT,
                      TDigitShown{static_cast<quint8>(2 * c), tens});
            sent.Tens[part] = tens;
        }
    }
    if (tick.BeepDue)
        batch.Add(barWindow, WM_CHRONO_BEEP);
    if (tick.WarningDue)
        batch.Add(barWindow, WM_CHRONO_WARNING);
    if (tick.FinalDue)
        batch.Add(barWindow, WM_CHRONO_FINALSOUND);
    AddBarPhase(batch, tick.Phase, sent, barWindow);
    if (tick.Finished)
        batch.Add(barWindow, WM_CHRONO_FINISHED);
    return batch;
}

TChronoBatch ComposeTotalChange(const TRunSettings& run, quint32 oldTotal, quint32 newTotal,
                                quint32 elapsed, const TTickResult& tick, TSentState& sent,
                                QObject* barWindow, QObject* displayWindow)
{
    TChronoBatch batch;
    batch.Add(displayWindow, WM_CHRONO_TOTAL, TTotalMoved{newTotal});
    AddPhase(batch, tick.Phase, sent, displayWindow);
    const std::array<quint8, 6> before =
        DigitsOf(ShownSeconds(run.Direction, run.EndMode, oldTotal, elapsed));
    const std::array<quint8, 6> after =
        DigitsOf(ShownSeconds(run.Direction, run.EndMode, newTotal, elapsed));
    for (int c = 2; c >= 0; --c) {
        const auto part = static_cast<std::size_t>(c);
        const auto units = static_cast<std::size_t>(2 * c + 1);
        const auto tens = static_cast<std::size_t>(2 * c);
        // TSentState keeps no units, so the old ones are worked out from the old total. Counting
        // down, 10 seconds in, a total moved from 70 to 130 turns 00:01:00 into 00:02:00 and posts
        // a single digit, 2 at place 3.
        if (after[units] != before[units])
            batch.Add(displayWindow, WM_CHRONO_DIGIT,
                      TDigitShown{static_cast<quint8>(units), after[units]});
        if (after[tens] != sent.Tens[part]) {
            batch.Add(displayWindow, WM_CHRONO_DIGIT,
                      TDigitShown{static_cast<quint8>(tens), after[tens]});
            sent.Tens[part] = after[tens];
        }
    }
    AddBarPhase(batch, tick.Phase, sent, barWindow);
    return batch;
}

TMessageThread::TMessageThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run)
    : FBarWindow(barWindow), FDisplayWindow(displayWindow),
      FRun(run), FSent{InitialSentTens(run.Direction, run.Total), TRunPhase::Normal}
{
    Start(TThreadPriority::TimeCritical);
}

TMessageThread::~TMessageThread()
{
    // Members are destroyed before the base class, so the thread has to end here, while the state
    // Step uses still exists.
    Join();
}

void TMessageThread::AttachSnapshot(TChronoSnapshot& snapshot)
{
    FSnapshot = &snapshot;
}

void TMessageThread::AttachCounter(TTimeThread& counter)
{
    FCounter = &counter;
}

std::optional<quint32> TMessageThread::ChangeTotal(qint32 delta)
{
    const std::lock_guard lock(FPostLock);
    if (FEndPosted || FCounter == nullptr || FSnapshot == nullptr)
        return std::nullopt;
    const quint32 before = FCounter->Total();
    // With a total of 60 and 57 seconds posted, a delta of -10 gives 58, not 50; the same move
    // again finds no room and returns nothing.
    const quint32 total = AdjustedTotal(FRun.Direction, before, FPostedElapsed, delta);
    if (total == before)
        return std::nullopt;
    TTickResult tick = FCounter->SetTotal(total, *FSnapshot);
    // The phase the windows are to show is the one of the tick they have been sent: a tick
    // made but not posted yet brings its own.
    if (tick.Elapsed != FPostedElapsed)
        tick.Phase = PhaseOf(FRun, tick.WarningArmed, total, FPostedElapsed);
    Post(ComposeTotalChange(FRun, before, total, FPostedElapsed, tick, FSent, FBarWindow,
                            FDisplayWindow));
    return total;
}

void TMessageThread::AttachAfterBatch(std::function<void(bool runEnded)> afterBatch)
{
    FAfterBatch = std::move(afterBatch);
}

// Takes no lock itself: both callers hold FPostLock, which keeps the messages of two batches from
// mixing.
void TMessageThread::Post(const TChronoBatch& batch) const
{
    for (int i = 0; i < batch.Count; ++i) {
        const TChronoPost& post = batch.Posts[static_cast<std::size_t>(i)];
        PostChronoMessage(post.Receiver, post.Message, post.Payload);
    }
}

void TMessageThread::Step()
{
    if (FSnapshot == nullptr)
        return;
    bool ended = false;
    {
        const std::lock_guard lock(FPostLock);
        const TTickResult tick = FSnapshot->Load();
        Post(ComposeBatch(tick, FSent, FBarWindow, FDisplayWindow));
        // Set under the lock, together with the posting, so that ChangeTotal bounds a move by what
        // the windows have been sent.
        FPostedElapsed = tick.Elapsed;
        FEndPosted = tick.Finished;
        ended = tick.Finished;
    }
    // Outside the lock: a change of the total may come in between, and finds the end posted.
    if (FAfterBatch)
        FAfterBatch(ended);
}
