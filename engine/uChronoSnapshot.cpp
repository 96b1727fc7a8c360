/*
 * Copies whole ticks under one lock, so fields of two never mix.
 */
#include "uChronoSnapshot.h"

void TChronoSnapshot::Store(const TTickResult& tick)
{
    const std::lock_guard lock(FLock);
    FTick = tick;
}

TTickResult TChronoSnapshot::Load() const
{
    const std::lock_guard lock(FLock);
    return FTick;
}
