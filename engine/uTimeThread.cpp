/*
 * Makes one tick of a run's count per wake of a parked worker; a single mutex keeps ticks, reads
 * and changes of the total apart.
 */
#include "uTimeThread.h"

TTimeThread::TTimeThread(const TRunSettings& run) : FCount(run), FBeepActive(run.BeepActive)
{
    Start(TThreadPriority::Highest);
}

TTimeThread::~TTimeThread()
{
    // Joined before FCount and FTickLock are destroyed, since a step may still use them.
    Join();
}

void TTimeThread::NextTick()
{
    const std::lock_guard lock(FTickLock);
    FCount.Tick(FBeepActive.load());
}

quint32 TTimeThread::Current() const
{
    const std::lock_guard lock(FTickLock);
    return FCount.Current();
}

TTickResult TTimeThread::Results() const
{
    const std::lock_guard lock(FTickLock);
    return FCount.Results();
}

TTickResult TTimeThread::SetTotal(quint32 total)
{
    const std::lock_guard lock(FTickLock);
    FCount.SetTotal(total);
    return FCount.Results();
}

void TTimeThread::Step()
{
    NextTick();
}
