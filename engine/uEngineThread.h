#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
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

// A worker thread that is created parked and makes exactly one step per wake: wakes given while
// it is busy are counted, none is lost. The thread starts with Start and is joined by the
// destructor, which serves no further wake.
class TParkedWorker
{
public:
    TParkedWorker() = default;
    ~TParkedWorker();
    TParkedWorker(const TParkedWorker&) = delete;
    TParkedWorker& operator=(const TParkedWorker&) = delete;

    // Creates the thread, parked; step runs on it once per Resume.
    void Start(std::function<void()> step, TThreadPriority priority);
    // One more step.
    void Resume();
    // Returns once every wake given so far has been served (or the thread has ended). What the
    // steps wrote is then visible to the caller.
    void WaitParked();
    // Stop request: the thread ends at the top of its next cycle, serving no further wake.
    void Terminate();
    // Waits at most limit for the thread's body to end; true when it has.
    bool WaitFor(std::chrono::milliseconds limit);
    bool Terminated() const;

private:
    void Run(TThreadPriority priority);

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::function<void()> FStep;
    unsigned FPending = 0;
    bool FBusy = false;
    bool FStopRequested = false;
    bool FEnded = false;
    std::thread FThread;
};
