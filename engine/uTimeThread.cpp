/*
 * Guards one run's count with FTickLock, so that ticks on the worker, moves of the total and
 * copies into the snapshot take turns.
 */
#include "uTimeThread.h"

TTimeThread::TTimeThread(const TRunSettings& run) : FCount(run), FBeepActive(run.BeepActive)
{
    // Started once FCount is built; the worker then parks until the first Resume.
    Start(TThreadPriority::Highest);
}

TTimeThread::~TTimeThread()
{
    Join();
}

void TTimeThread::NextTick()
{
    const std::lock_guard lock(FTickLock);
    FCount.Tick(FBeepActive.load());
}

quint32 TTimeThread::Total() const
{
    const std::lock_guard lock(FTickLock);
    return FCount.Total();
}

TTickResult TTimeThread::Results() const
{
    const std::lock_guard lock(FTickLock);
    return FCount.Results();
}

void TTimeThread::StoreResults(TChronoSnapshot& snapshot) const
{
    // Held across the store too, so that a copy with the old total cannot land after SetTotal's.
    const std::lock_guard lock(FTickLock);
    snapshot.Store(FCount.Results());
}

TTickResult TTimeThread::SetTotal(quint32 total, TChronoSnapshot& snapshot)
{
    const std::lock_guard lock(FTickLock);
    FCount.SetTotal(total);
    const TTickResult tick = FCount.Results();
    // A tick already copied but not posted yet is copied again with the new total.
    if (snapshot.Load().Elapsed == tick.Elapsed)
        snapshot.Store(tick);
    return tick;
}

void TTimeThread::Step()
{
    NextTick();
}
