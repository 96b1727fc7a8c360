#include "uMessageThread.h"

#include "uChronoMessages.h"
#include "uChronoType.h"
#include "uConfig.h"
#include "uVarduleError.h"

using namespace Qt::StringLiterals;

void TChronoBatch::Add(QObject* receiver, int message, quintptr wParam, qintptr lParam)
{
    if (Count < Capacity)
        Posts[static_cast<std::size_t>(Count++)] = {receiver, message, wParam, lParam};
}

std::array<quint8, 3> InitialSentTens(qint32 typeInc, const TTimeVardule& total)
{
    if (typeInc == 0)
        return {0, 0, 0};
    return {total.GetDigit(0), total.GetDigit(2), total.GetDigit(4)};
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

TMessageThread::TMessageThread(QObject* barWindow, QObject* displayWindow)
    : FBarWindow(barWindow), FDisplayWindow(displayWindow)
{
    if (Config == nullptr)
        throw EVarduleError(
            u"uThreadContainer.TMessageThread.Create: la configuration n'existe pas"_s);
    FSentTens = InitialSentTens(Config->TypeInc, *Config->TotalTime);
    FWorker.Start([this] { Execute(); }, TThreadPriority::TimeCritical);
}

TMessageThread::~TMessageThread() = default;

void TMessageThread::AttachSnapshot(const TChronoSnapshot& snapshot)
{
    FSnapshot = &snapshot;
}

void TMessageThread::Resume()
{
    FWorker.Resume();
}

void TMessageThread::WaitParked()
{
    FWorker.WaitParked();
}

void TMessageThread::Terminate()
{
    FWorker.Terminate();
}

bool TMessageThread::WaitFor(std::chrono::milliseconds limit)
{
    return FWorker.WaitFor(limit);
}

void TMessageThread::Execute()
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
