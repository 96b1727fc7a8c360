/*
 * Runs a caller's step on its own thread, once per Resume. One lock guards the pending count and
 * the busy, stop and ended flags; the worker and its waiters sleep on the same condition variable,
 * so each change notifies all of them.
 */
#include "uEngineThread.h"

#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#endif

bool ApplyThreadPriority(TThreadPriority priority)
{
    if (priority == TThreadPriority::Normal)
        return true;
#if defined(__unix__)
    const int low = sched_get_priority_min(SCHED_FIFO);
    if (low < 0)
        return false;
    sched_param parameter{};
    parameter.sched_priority = low + (priority == TThreadPriority::TimeCritical ? 2 : 1);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
#else
    return false;
#endif
}

TParkedWorker::~TParkedWorker()
{
    // Has to come before the join: a parked worker without a stop request would sleep on, and the
    // join would never return.
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TParkedWorker::Start(std::function<void()> step, TThreadPriority priority)
{
    if (FThread.joinable())
        return;
    // Set before the thread exists, because Run calls it without the lock.
    FStep = std::move(step);
    FThread = std::thread(&TParkedWorker::Run, this, priority);
}

void TParkedWorker::Resume()
{
    {
        const std::lock_guard lock(FLock);
        ++FPending;
    }
    FChanged.notify_all();
}

void TParkedWorker::WaitParked()
{
    std::unique_lock lock(FLock);
    // Never call this from the step itself: FBusy stays set until the step returns.
    FChanged.wait(lock, [this] { return FEnded || FStopRequested || (FPending == 0 && !FBusy); });
    // A stop request still lets a step in progress finish before the caller goes on.
    FChanged.wait(lock, [this] { return FEnded || !FBusy; });
}

void TParkedWorker::Terminate()
{
    {
        const std::lock_guard lock(FLock);
        FStopRequested = true;
    }
    FChanged.notify_all();
}

bool TParkedWorker::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, limit, [this] { return FEnded; });
}

bool TParkedWorker::Terminated() const
{
    const std::lock_guard lock(FLock);
    return FStopRequested;
}

void TParkedWorker::Run(TThreadPriority priority)
{
    ApplyThreadPriority(priority);
    std::unique_lock lock(FLock);
    while (!FStopRequested) {
        FChanged.wait(lock, [this] { return FPending > 0 || FStopRequested; });
        if (FStopRequested)
            break;
        --FPending;
        // Set before the lock is released, so that WaitParked cannot take a count of 0 for parked
        // while the last step still runs.
        FBusy = true;
        lock.unlock();
        FStep();
        lock.lock();
        FBusy = false;
        FChanged.notify_all();
    }
    FEnded = true;
    FChanged.notify_all();
}
