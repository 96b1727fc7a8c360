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

TMessageThread::TMessageThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run)
    : FBarWindow(barWindow), FDisplayWindow(displayWindow),
      FSentTens(InitialSentTens(run.Direction, run.Total))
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

void TMessageThread::Step()
{
    if (FSnapshot == nullptr)
        return;
    const TChronoBatch batch =
        ComposeBatch(FSnapshot->Load(), FSentTens, FBarWindow, FDisplayWindow);
    for (int i = 0; i < batch.Count; ++i) {
        const TChronoPost& post = batch.Posts[static_cast<std::size_t>(i)];
        PostChronoMessage(post.Receiver, post.Message, post.WParam, post.LParam);
    }
}
