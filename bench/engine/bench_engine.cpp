// Runs the real tick engine for a number of seconds (the first argument, 60 by default), once
// on an idle machine and once with two busy threads loading it, and prints for each batch its
// lateness against its deadline: batch k is due (k - 1) s + 999 ms after Run. In the same runs
// a thread paces itself by relative sleeps (500 ms, then 499 ms) as the baseline. At the end of
// each run: median and largest lateness and the drift of the last batch of both, and the ratio
// of the drifts.

#include "uChronoMessages.h"
#include "uThreadContainer.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

namespace {

Clock::duration Deadline(int batch)
{
    return std::chrono::seconds(batch - 1) + 999ms;
}

// Receives the engine's messages and stamps each progress as it arrives. It runs on a thread
// of its own at the engine's priority, so that the figures are the engine's pacing and not the
// scheduling of a busy user-interface thread.
class TArrivals : public QObject
{
public:
    explicit TArrivals(int batches) { FTimes.reserve(static_cast<std::size_t>(batches)); }

    // Waits for the end of the run and returns the progress stamps.
    std::vector<Clock::time_point> WaitFinished()
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FFinished; });
        return FTimes;
    }

protected:
    void customEvent(QEvent* event) override
    {
        const TChronoMessage* message = ChronoMessageOf(event);
        if (message == nullptr)
            return;
        const auto now = Clock::now();
        const TChronoMessageId type = message->Id();
        if (type == WM_CHRONO_PROGRESS) {
            const std::lock_guard lock(FLock);
            FTimes.push_back(now);
        } else if (type == WM_CHRONO_FINISHED) {
            {
                const std::lock_guard lock(FLock);
                FFinished = true;
            }
            FChanged.notify_all();
        }
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FFinished = false;
    std::vector<Clock::time_point> FTimes;
};

struct TFigures
{
    double Median = 0;
    double Largest = 0;
    double LastDrift = 0;
};

TFigures Summarise(std::vector<double> lateness)
{
    TFigures figures;
    if (lateness.empty())
        return figures;
    figures.LastDrift = lateness.back();
    std::sort(lateness.begin(), lateness.end(),
              [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    figures.Median = lateness[lateness.size() / 2];
    figures.Largest = lateness.back();
    return figures;
}

void RunOnce(int seconds, bool loaded)
{
    std::printf("\n== %d s run, %s ==\n", seconds,
                loaded ? "two busy threads loading the machine" : "no added load");
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    if (loaded)
        for (int i = 0; i < 2; ++i)
            load.emplace_back([&stop] {
                volatile unsigned long spin = 0;
                while (!stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });

    // The baseline: the same passes paced by adding up relative sleeps, at the same priority.
    std::vector<Clock::time_point> baseline;
    baseline.reserve(static_cast<std::size_t>(seconds));
    Clock::time_point baselineStart;
    std::thread sleeper([&] {
        ApplyThreadPriority(TThreadPriority::TimeCritical);
        baselineStart = Clock::now();
        for (int k = 0; k < seconds; ++k) {
            std::this_thread::sleep_for(500ms);
            std::this_thread::sleep_for(499ms);
            baseline.push_back(Clock::now());
        }
    });

    QThread receiver;
    receiver.start();
    TArrivals arrivals(seconds);
    arrivals.moveToThread(&receiver);
    QMetaObject::invokeMethod(
        &arrivals, [] { ApplyThreadPriority(TThreadPriority::TimeCritical); },
        Qt::BlockingQueuedConnection);
    const TRunSettings run{TCountDirection::Up, static_cast<quint32>(seconds), 0, false};
    std::vector<Clock::time_point> arrived;
    Clock::time_point start;
    {
        TMainThread engine(&arrivals, &arrivals, run);
        start = Clock::now();
        engine.Resume();
        arrived = arrivals.WaitFinished();
        engine.WaitFor(2s);
    }
    receiver.quit();
    receiver.wait();
    sleeper.join();
    stop = true;
    for (std::thread& thread : load)
        thread.join();

    std::vector<double> engineLateness;
    std::vector<double> baselineLateness;
    std::printf("batch  engine lateness (ms)  relative sleeps (ms)\n");
    for (int k = 1; k <= seconds; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const double e =
            i < arrived.size() ? Millis(arrived[i] - start - Deadline(k)).count() : NAN;
        const double b = Millis(baseline[i] - baselineStart - Deadline(k)).count();
        engineLateness.push_back(e);
        baselineLateness.push_back(b);
        std::printf("%5d  %20.3f  %20.3f\n", k, e, b);
    }
    const TFigures engineFigures = Summarise(engineLateness);
    const TFigures baselineFigures = Summarise(baselineLateness);
    std::printf("engine:          median lateness %.3f ms, largest %.3f ms, drift of the last "
                "batch %.3f ms\n",
                engineFigures.Median, engineFigures.Largest, engineFigures.LastDrift);
    std::printf("relative sleeps: median lateness %.3f ms, largest %.3f ms, drift of the last "
                "batch %.3f ms\n",
                baselineFigures.Median, baselineFigures.Largest, baselineFigures.LastDrift);
    std::printf("drift ratio (relative sleeps / engine): %.1f\n",
                std::fabs(baselineFigures.LastDrift) /
                    std::max(std::fabs(engineFigures.LastDrift), 0.001));
}

// Whether the system grants the engine's threads their raised priority.
bool RaisedPriorityGranted()
{
    bool granted = false;
    std::thread probe([&granted] { granted = ApplyThreadPriority(TThreadPriority::TimeCritical); });
    probe.join();
    return granted;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int seconds = 60;
    if (argc > 1) {
        bool ok = false;
        seconds = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || seconds < 1 || seconds > 89999) {
            std::fprintf(stderr, "usage: bench_engine [seconds, 1 to 89999]\n");
            return 2;
        }
    }

    std::printf("engine threads at raised priority: %s\n",
                RaisedPriorityGranted() ? "yes" : "no (normal level)");
    RunOnce(seconds, false);
    RunOnce(seconds, true);
    return 0;
}
