#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Scheduling levels of the engine's threads, lowest first.
enum class TThreadPriority
{
    Normal,
    Highest,      // one level below time-critical
    TimeCritical, // the highest level the system grants
};

// Gives the calling thread the priority. On Linux the two raised levels are the two lowest
// real-time levels (SCHED_FIFO), above every ordinary thread; a system that refuses them (no
// CAP_SYS_NICE and no RLIMIT_RTPRIO) leaves the thread at the normal level and this returns false.
bool ApplyThreadPriority(TThreadPriority priority);

// The life of every thread of the engine: started once with Start and joined on destruction,
// where the body is told to quit at once (it never waits longer than a lock is held). A derived
// class calls Join first in its destructor, so that the thread has ended before the fields its
// body uses go.
class TWorkerThread
{
public:
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Waits at most limit for the body to end of itself (the pacing worker, once the run's end
    // is posted); true when it has.
    bool WaitFor(std::chrono::milliseconds limit);

protected:
    TWorkerThread() = default;
    virtual ~TWorkerThread();

    // Creates the thread, which takes the priority and runs Body; a second call does nothing.
    void Start(TThreadPriority priority);
    // Tells the body to quit at once and joins the thread.
    void Join();
    // The thread's work. It returns when the object is destroyed, or earlier of itself.
    virtual void Body() = 0;

    // FLock guards the flags below and the derived class's own; FChanged tells of every change.
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FQuit = false;  // the object is being destroyed
    bool FEnded = false; // the body has returned

private:
    void Run(TThreadPriority priority);

    std::thread FThread;
};

// A worker thread that is created parked and makes exactly one step per wake: wakes given while
// it is busy are counted, none is lost. Its destruction lets a step under way finish and serves
// no further wake.
class TParkedWorker : public TWorkerThread
{
public:
    // One more step.
    void Resume();
    // Returns once every wake given so far has been served (or the thread has ended). What the
    // steps wrote is then visible to the caller.
    void WaitParked();

protected:
    TParkedWorker() = default;
    // The body of one wake.
    virtual void Step() = 0;

private:
    void Body() final;

    unsigned FPending = 0;
    bool FBusy = false;
};
