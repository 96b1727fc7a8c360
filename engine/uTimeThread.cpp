#include "uTimeThread.h"

#include "uConfig.h"
#include "uVarduleError.h"

using namespace Qt::StringLiterals;

namespace {
constexpr quint32 SecondsPerMinute = 60;
constexpr quint32 SecondsPerHour = 3600;
// The display has two hour digits: an endless count-up starts again at 00:00:00 after 99:59:59.
constexpr quint32 HoursShown = 100;
} // namespace

TTimeThread::TTimeThread()
{
    if (Config == nullptr)
        throw EVarduleError(
            u"uThreadContainer.TTimeThread.Create: la configuration n'existe pas"_s);
    FInterval = Config->InterBeepTime->Seconds();
    SetElapsed(0);
    FTotal = Config->TotalTime->Seconds();
    FBeepActive = &Config->BeepActive;
    if (Config->TypeInc != 0) {
        FStep = -1;
        FCurrent = FTotal;
    } else {
        FStep = 1;
        FCurrent = 0;
    }
    SplitCurrent();
    FWorker.Start([this] { Execute(); }, TThreadPriority::Highest);
}

TTimeThread::~TTimeThread() = default;

void TTimeThread::Resume()
{
    FWorker.Resume();
}

void TTimeThread::WaitParked()
{
    FWorker.WaitParked();
}

void TTimeThread::Terminate()
{
    FWorker.Terminate();
}

bool TTimeThread::WaitFor(std::chrono::milliseconds limit)
{
    return FWorker.WaitFor(limit);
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

void TTimeThread::SetElapsed(quint32 value)
{
    FElapsed = value;
}

TTickResult TTimeThread::Results() const
{
    return {FPartChanged, FPartValues, FBeepDue, FElapsed, FFinished};
}

void TTimeThread::Execute()
{
    NextTick();
    // An interval of 0 means no intermediate beep.
    FBeepDue = FInterval != 0 && FElapsed % FInterval == 0 && FBeepActive->load();
    // Counting up, the run ends when the total is reached (a total of 0: never); counting down,
    // when zero is shown.
    if ((FTotal != 0 && FElapsed == FTotal) || (FStep < 0 && FCurrent == 0))
        FFinished = true;
}
