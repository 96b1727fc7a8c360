#include "uTimeThread.h"

namespace {
constexpr quint32 SecondsPerMinute = 60;
constexpr quint32 SecondsPerHour = 3600;
// The display has two hour digits: an endless count-up starts again at 00:00:00 after 99:59:59.
constexpr quint32 HoursShown = 100;
} // namespace

TTimeThread::TTimeThread(const TRunSettings& run)
    : FStep(run.Direction == TCountDirection::Down ? -1 : 1), FInterval(run.Interval),
      FCurrent(run.Direction == TCountDirection::Down ? run.Total : 0), FTotal(run.Total),
      FBeepActive(run.BeepActive)
{
    SplitCurrent();
    Start(TThreadPriority::Highest);
}

TTimeThread::~TTimeThread()
{
    Join();
}

void TTimeThread::NextTick()
{
    ++FElapsed;
    // A count-down stops at zero: with a total of 0 its first tick stays at 00:00:00.
    if (FStep > 0 || FCurrent > 0)
        FCurrent += static_cast<quint32>(static_cast<qint32>(FStep));
    SplitCurrent();
}

void TTimeThread::SplitCurrent()
{
    FPartValues[2] = static_cast<quint8>(FCurrent % SecondsPerMinute);
    FPartChanged[2] = true;

    const auto minutes = static_cast<quint8>((FCurrent / SecondsPerMinute) % SecondsPerMinute);
    FPartChanged[1] = minutes != FPartValues[1];
    FPartValues[1] = minutes;

    const auto hours = static_cast<quint8>((FCurrent / SecondsPerHour) % HoursShown);
    FPartChanged[0] = hours != FPartValues[0];
    FPartValues[0] = hours;
}

TTickResult TTimeThread::Results() const
{
    const std::lock_guard lock(FTickLock);
    return ResultsLocked();
}

TTickResult TTimeThread::ResultsLocked() const
{
    return {FPartChanged, FPartValues, FBeepDue, FElapsed, FFinished};
}

TTickResult TTimeThread::SetTotal(quint32 total)
{
    const std::lock_guard lock(FTickLock);
    FTotal = total;
    if (FStep < 0) {
        FCurrent = total > FElapsed ? total - FElapsed : 0;
        SplitCurrent();
        FPartChanged.fill(true);
    }
    // Before the first tick nothing has run, whatever the total; a count-up without total runs
    // on.
    const bool bounded = FStep < 0 || FTotal != 0;
    FFinished = bounded && FElapsed != 0 && FElapsed >= FTotal;
    return ResultsLocked();
}

void TTimeThread::Step()
{
    const std::lock_guard lock(FTickLock);
    NextTick();
    FBeepDue = FInterval != 0 && FElapsed % FInterval == 0 && FBeepActive.load();
    // Counting up, the run ends when the total is reached (a total of 0: never); counting down,
    // when zero is shown.
    if ((FTotal != 0 && FElapsed == FTotal) || (FStep < 0 && FCurrent == 0))
        FFinished = true;
}
