/*
 * Turns a run's phase into digit colour, gauge mode and spoken text through three independent
 * switches that keep no state, so they can be called in any order.
 */
#include "uRunPhaseLook.h"

#include "uDisplayPalette.h"
#include "uDuration.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QRgb DigitColour(TRunPhase phase)
{
    switch (phase) {
    case TRunPhase::Warning:
        return DisplayPalette::SegmentWarning;
    case TRunPhase::Overtime:
    case TRunPhase::OvertimeFull:
        return DisplayPalette::SegmentOvertime;
    case TRunPhase::Normal:
    case TRunPhase::Ended:
        // With no default label, a compiler can warn when a new phase is left out; until handled,
        // it would get the lit colour below.
        break;
    }
    return DisplayPalette::SegmentLit;
}

TGaugeMode GaugeModeOf(TRunPhase phase)
{
    switch (phase) {
    case TRunPhase::Warning:
        return TGaugeMode::Hatched;
    case TRunPhase::Overtime:
        return TGaugeMode::Overtime;
    case TRunPhase::OvertimeFull:
        return TGaugeMode::OvertimeFull;
    case TRunPhase::Normal:
    // Plain keeps the bar at its real position, whereas the overtime modes fill it regardless.
    case TRunPhase::Ended:
        break;
    }
    return TGaugeMode::Plain;
}

QString PhaseAnnouncementText(TRunPhase phase, quint32 warningSeconds)
{
    switch (phase) {
    // The division rounds down: 150 seconds gives "Plus que 2 minutes", and 119 gives the
    // singular.
    case TRunPhase::Warning: {
        // A warning set in seconds under a minute still reads as the last minute.
        const quint32 minutes = std::max<quint32>(1, warningSeconds / SecondsPerMinute);
        return minutes == 1 ? u"Plus que 1 minute"_s : u"Plus que %1 minutes"_s.arg(minutes);
    }
    case TRunPhase::Ended:
        return u"Temps écoulé"_s;
    case TRunPhase::Overtime:
        return u"Dépassement"_s;
    case TRunPhase::OvertimeFull:
        return u"Dépassement maximal atteint"_s;
    case TRunPhase::Normal:
        break;
    }
    // Passed to TPhaseNotice::Announce, an empty text hides the notice.
    return {};
}
