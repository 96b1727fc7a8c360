#include "uThreadContainer.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

TPacing TPacing::Scaled(int divisor)
{
    const int d = std::max(divisor, 1);
    const TPacing real;
    return {real.PassLength / d, real.NotifyAt / d};
}

TMainThread::TMainThread(QObject* barWindow, QObject* displayWindow, const TRunSettings& run,
                         const TPacing& pacing)
    : FTimeThread(std::make_unique<TTimeThread>(run)),
      FMessageThread(std::make_unique<TMessageThread>(barWindow, displayWindow, run)),
      FPacing(pacing)
{
    FMessageThread->AttachSnapshot(FSnapshot);
    FMessageThread->AttachCounter(*FTimeThread);
    FMessageThread->AttachAfterBatch([this](bool runEnded) { AfterBatch(runEnded); });
    Start(TThreadPriority::TimeCritical);
}

TMainThread::~TMainThread()
{
    Join();
    FTimeThread.reset();
    FMessageThread.reset();
}

void TMainThread::Resume()
{
    {
        const std::lock_guard lock(FLock);
        const auto now = Clock::now();
        if (!FStarted) {
            FStarted = true;
            FBase = now;
        } else if (FPaused) {
            FBase += now - FPausedAt;
            FPaused = false;
        }
    }
    FChanged.notify_all();
}

void TMainThread::Suspend()
{
    {
        const std::lock_guard lock(FLock);
        if (FStarted && !FPaused && !FEnded) {
            FPaused = true;
            FPausedAt = Clock::now();
        }
    }
    FChanged.notify_all();
}

void TMainThread::SetBeepActive(bool value)
{
    FTimeThread->SetBeepActive(value);
}

std::optional<quint32> TMainThread::AdjustTotal(qint32 delta)
{
    return FMessageThread->ChangeTotal(delta);
}

bool TMainThread::WaitUntilRunning(std::chrono::nanoseconds target)
{
    std::unique_lock lock(FLock);
    for (;;) {
        if (FQuit || FRunEnded)
            return false;
        if (!FStarted) {
            FChanged.wait(lock);
            continue;
        }
        // A step already due when the pause came is still made; the next one waits.
        const auto running = (FPaused ? FPausedAt : Clock::now()) - FBase;
        if (running >= target)
            return true;
        if (FPaused)
            FChanged.wait(lock);
        else
            FChanged.wait_until(lock, FBase + target);
    }
}

void TMainThread::AfterBatch(bool runEnded)
{
    {
        const std::lock_guard lock(FLock);
        // Once the engine is being destroyed its counting worker may be gone.
        if (FQuit)
            return;
        if (!runEnded) {
            // The next pass's tick, made at once: the pacing worker sleeps on until the pass's
            // notification, and a pause or a stop request leaves this tick unposted.
            FTimeThread->Resume();
            return;
        }
        FRunEnded = true;
    }
    // The pacing worker is waiting for the next pass's notification: it ends now.
    FChanged.notify_all();
}

void TMainThread::Body()
{
    // The counting worker stays parked until Run.
    for (qint64 pass = 0;; ++pass) {
        {
            // A paused engine stands still where it is until it runs again or is destroyed,
            // also when the pause let it finish a pass. Once its end is posted there is nothing
            // left to run.
            std::unique_lock lock(FLock);
            FChanged.wait(lock, [this] { return FQuit || FRunEnded || !FPaused; });
            if (FQuit || FRunEnded)
                return;
        }
        const auto start = FPacing.PassLength * pass;
        if (pass == 0) {
            if (!WaitUntilRunning(start))
                return;
            FTimeThread->Resume();
        }
        if (!WaitUntilRunning(start + FPacing.NotifyAt))
            return;
        // Both workers have finished their steps long before at the real pacing; at a fast
        // pacing this keeps one tick and one batch per pass. The notifier first: its last step
        // is what gave the counting worker this pass's tick.
        FMessageThread->WaitParked();
        FTimeThread->WaitParked();
        {
            // At a fast pacing the deadline may come before the last batch has ended the run.
            const std::lock_guard lock(FLock);
            if (FRunEnded)
                return;
        }
        FTimeThread->StoreResults(FSnapshot);
        FMessageThread->Resume();
    }
}
