#include "uMessageThread.h"

#include "uChronoMessages.h"

void TChronoBatch::Add(QObject* receiver, int message, quintptr wParam, qintptr lParam)
{
    if (Count < Capacity)
        Posts[static_cast<std::size_t>(Count++)] = {receiver, message, wParam, lParam};
}

std::array<quint8, 3> InitialSentTens(TCountDirection direction, quint32 total)
{
    if (direction == TCountDirection::Up)
        return {0, 0, 0};
    const std::array<quint8, 6> digits = DigitsOf(total);
    return {digits[0], digits[2], digits[4]};
}

TChronoBatch ComposeBatch(const TTickResult& tick, std::array<quint8, 3>& sentTens,
                          QObject* barWindow, QObject* displayWindow)
{
    TChronoBatch batch;
    batch.Add(displayWindow, WM_CHRONO_PROGRESS, tick.Elapsed);
    for (int c = 2; c >= 0; --c) {
        const auto part = static_cast<std::size_t>(c);
        if (!tick.PartChanged[part])
            continue;
        const quint8 value = tick.PartValues[part];
        batch.Add(displayWindow, WM_CHRONO_DIGIT, static_cast<quintptr>(2 * c + 1), value % 10);
        const auto tens = static_cast<quint8>(value / 10);
        if (tens != sentTens[part]) {
            batch.Add(displayWindow, WM_CHRONO_DIGIT, static_cast<quintptr>(2 * c), tens);
            sentTens[part] = tens;
        }
    }
    if (tick.BeepDue)
        batch.Add(barWindow, WM_CHRONO_BEEP);
    if (tick.Finished) {
        batch.Add(barWindow, WM_CHRONO_FINALSOUND);
        batch.Add(barWindow, WM_CHRONO_FINISHED);
    }
    return batch;
}

TChronoBatch ComposeTotalChange(TCountDirection direction, quint32 oldTotal, quint32 newTotal,
                                quint32 shown, std::array<quint8, 3>& sentTens,
                                QObject* displayWindow)
{
    TChronoBatch batch;
    batch.Add(displayWindow, WM_CHRONO_TOTAL, newTotal);
    if (direction == TCountDirection::Down) {
        const auto left = [shown](quint32 total) { return total > shown ? total - shown : 0; };
        const std::array<quint8, 6> before = DigitsOf(left(oldTotal));
        const std::array<quint8, 6> after = DigitsOf(left(newTotal));
        for (int c = 2; c >= 0; --c) {
            const auto part = static_cast<std::size_t>(c);
            const auto units = static_cast<std::size_t>(2 * c + 1);
            const auto tens = static_cast<std::size_t>(2 * c);
            if (after[units] != before[units])
                batch.Add(displayWindow, WM_CHRONO_DIGIT, units, after[units]);
            if (after[tens] != sentTens[part]) {
                batch.Add(displayWindow, WM_CHRONO_DIGIT, tens, after[tens]);
                sentTens[part] = after[tens];
            }
        }
    }
    return batch;
}

TMessageThread::TMessageThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run)
    : FBarWindow(barWindow), FDisplayWindow(displayWindow), FDirection(run.Direction),
      FSentTens(InitialSentTens(run.Direction, run.Total)), FTotal(run.Total)
{
    Start(TThreadPriority::TimeCritical);
}

TMessageThread::~TMessageThread()
{
    Join();
}

void TMessageThread::AttachSnapshot(const TChronoSnapshot& snapshot)
{
    FSnapshot = &snapshot;
}

std::optional<quint32> TMessageThread::ChangeTotal(qint32 delta,
                                                   const std::function<void(quint32)>& apply)
{
    const std::lock_guard lock(FPostLock);
    if (FEndPosted)
        return std::nullopt;
    const quint32 total = AdjustedTotal(FDirection, FTotal, FPostedElapsed, delta);
    if (total == FTotal)
        return std::nullopt;
    apply(total);
    Post(ComposeTotalChange(FDirection, FTotal, total, FPostedElapsed, FSentTens, FDisplayWindow));
    FTotal = total;
    return total;
}

void TMessageThread::AttachAfterBatch(std::function<void(bool runEnded)> afterBatch)
{
    FAfterBatch = std::move(afterBatch);
}

void TMessageThread::Post(const TChronoBatch& batch) const
{
    for (int i = 0; i < batch.Count; ++i) {
        const TChronoPost& post = batch.Posts[static_cast<std::size_t>(i)];
        PostChronoMessage(post.Receiver, post.Message, post.WParam, post.LParam);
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
        Post(ComposeBatch(tick, FSentTens, FBarWindow, FDisplayWindow));
        FPostedElapsed = tick.Elapsed;
        FEndPosted = tick.Finished;
        ended = tick.Finished;
    }
    // Outside the lock: a change of the total may come in between, and finds the end posted.
    if (FAfterBatch)
        FAfterBatch(ended);
}
