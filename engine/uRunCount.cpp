#include "uRunCount.h"

#include <algorithm>

namespace {
// The display has two hour digits: an endless count-up starts again at 00:00:00 after 99:59:59.
constexpr quint32 HoursShown = 100;

bool IsBounded(TCountDirection direction, quint32 total)
{
    return direction == TCountDirection::Down || total != 0;
}
} // namespace

quint32 ShownSeconds(TCountDirection direction, TEndMode endMode, quint32 total, quint32 elapsed)
{
    if (endMode == TEndMode::Overtime && IsBounded(direction, total) && elapsed > total)
        return std::min(elapsed - total, MaxShownSeconds);
    if (direction == TCountDirection::Down)
        return total > elapsed ? total - elapsed : 0;
    return elapsed;
}

bool WarningArmed(const TRunSettings& run, quint32 total)
{
    return run.WarningTime != 0 && IsBounded(run.Direction, total) && total > run.WarningTime;
}

TRunPhase PhaseOf(const TRunSettings& run, bool armed, quint32 total, quint32 elapsed)
{
    // Before the first tick nothing has run, whatever the total.
    if (IsBounded(run.Direction, total) && elapsed != 0 && elapsed >= total) {
        if (run.EndMode == TEndMode::Stop)
            return TRunPhase::Ended;
        return elapsed - total >= MaxShownSeconds ? TRunPhase::OvertimeFull : TRunPhase::Overtime;
    }
    if (armed && elapsed < total && total - elapsed <= run.WarningTime)
        return TRunPhase::Warning;
    return TRunPhase::Normal;
}

TRunCount::TRunCount(const TRunSettings& run) : FRun(run), FTotal(run.Total)
{
    FWarningArmed = WarningArmed(FRun, FTotal);
    FCurrent = ShownNow();
    // Before the first tick the parts hold the start value, judged against zeros.
    Split();
}

bool TRunCount::Bounded() const
{
    return IsBounded(FRun.Direction, FTotal);
}

bool TRunCount::TimeUp() const
{
    // Before the first tick nothing has run, whatever the total.
    return Bounded() && FElapsed != 0 && FElapsed >= FTotal;
}

quint32 TRunCount::ShownNow() const
{
    return ShownSeconds(FRun.Direction, FRun.EndMode, FTotal, FElapsed);
}

TRunPhase TRunCount::PhaseNow() const
{
    return PhaseOf(FRun, FWarningArmed, FTotal, FElapsed);
}

bool TRunCount::FinishedNow() const
{
    // Stopping at the end, the run ends there; counting the overtime, once that count is full.
    return FRun.EndMode == TEndMode::Stop ? TimeUp() : FPhase == TRunPhase::OvertimeFull;
}

void TRunCount::Split()
{
    const THourMinuteSecond split = SplitSeconds(FCurrent);
    FPartValues[2] = static_cast<quint8>(split.Seconds);
    FPartChanged[2] = true;

    const auto minutes = static_cast<quint8>(split.Minutes);
    FPartChanged[1] = minutes != FPartValues[1];
    FPartValues[1] = minutes;

    const auto hours = static_cast<quint8>(split.Hours % HoursShown);
    FPartChanged[0] = hours != FPartValues[0];
    FPartValues[0] = hours;
}

void TRunCount::Tick(bool beepActive)
{
    // Once the overtime count is full the run has ended: nothing moves any more.
    if (FPhase == TRunPhase::OvertimeFull)
        return;
    const bool overBefore = TimeUp();
    ++FElapsed;
    FCurrent = ShownNow();
    Split();
    // No beeps past the end: the final sound has said that the time is up.
    FBeepDue = beepActive && FRun.Interval != 0 && FElapsed % FRun.Interval == 0 && !overBefore;
    // The warning sounds when time passing brings the time left to the warning time, once a
    // run; a move of the total across it moves the phase, but gives no cue.
    FWarningDue = false;
    if (FWarningArmed && !FWarned && FElapsed < FTotal && FTotal - FElapsed == FRun.WarningTime) {
        FWarningDue = true;
        FWarned = true;
    }
    const bool up = TimeUp();
    FFinalDue = up && !FWasUp;
    FWasUp = up;
    FPhase = PhaseNow();
    FFinished = FinishedNow();
}

void TRunCount::SetTotal(quint32 total)
{
    FTotal = total;
    if (FElapsed == 0)
        FWarningArmed = WarningArmed(FRun, FTotal);
    const quint32 shown = ShownNow();
    if (shown != FCurrent || FRun.Direction == TCountDirection::Down) {
        FCurrent = shown;
        Split();
        FPartChanged.fill(true);
    }
    const bool upBefore = FWasUp;
    FWasUp = TimeUp();
    FPhase = PhaseNow();
    // A cue of a tick not posted yet goes with the phase it now belongs to: a minute more at the
    // last second gives no final sound, a minute less that makes that tick the last gives it,
    // and a warning taken back is given when time brings it.
    FFinalDue = FWasUp && (FFinalDue || !upBefore);
    if (FWarningDue && FPhase != TRunPhase::Warning) {
        FWarningDue = false;
        FWarned = false;
    }
    FFinished = FinishedNow();
}

TTickResult TRunCount::Results() const
{
    TTickResult result;
    result.PartChanged = FPartChanged;
    result.PartValues = FPartValues;
    result.BeepDue = FBeepDue;
    result.Elapsed = FElapsed;
    result.Finished = FFinished;
    result.FinalDue = FFinalDue;
    result.WarningDue = FWarningDue;
    result.Phase = FPhase;
    result.WarningArmed = FWarningArmed;
    return result;
}
