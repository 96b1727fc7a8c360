/*
 * Runs each object's Body on one thread and keeps the flags that start, park and end it. The flags
 * change under FLock, and both the worker and its callers sleep on FChanged until a flag they test
 * has changed.
 */
#include "uWorkerThread.h"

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

TWorkerThread::~TWorkerThread()
{
    // Has nothing left to do when the derived destructor has joined; destroying a std::thread
    // still joinable would end the program.
    Join();
}

void TWorkerThread::Start(TThreadPriority priority)
{
    if (FThread.joinable())
        return;
    FThread = std::thread(&TWorkerThread::Run, this, priority);
}

void TWorkerThread::Join()
{
    {
        const std::lock_guard lock(FLock);
        // Set under the lock, so that a worker between testing FQuit and falling asleep cannot
        // miss the notification.
        FQuit = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

bool TWorkerThread::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, limit, [this] { return FEnded; });
}

void TWorkerThread::Run(TThreadPriority priority)
{
    // The result is ignored: a thread refused the raised level still runs Body.
    ApplyThreadPriority(priority);
    Body();
    {
        const std::lock_guard lock(FLock);
        FEnded = true;
    }
    FChanged.notify_all();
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
    // FPending alone is not enough: it drops to 0 as the last step begins, while FBusy holds until
    // that step ends.
    FChanged.wait(lock, [this] { return FEnded || FQuit || (FPending == 0 && !FBusy); });
    // A destruction under way still lets a step in progress finish before the caller goes on.
    FChanged.wait(lock, [this] { return FEnded || !FBusy; });
}

void TParkedWorker::Body()
{
    std::unique_lock lock(FLock);
    for (;;) {
        FChanged.wait(lock, [this] { return FPending > 0 || FQuit; });
        if (FQuit)
            return;
        --FPending;
        FBusy = true;
        // Step runs unlocked, so that Resume can count further wakes meanwhile.
        lock.unlock();
        Step();
        lock.lock();
        FBusy = false;
        FChanged.notify_all();
    }
}
