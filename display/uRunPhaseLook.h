#pragma once

#include "uGaugeEx.h"
#include "uRunSettings.h"

#include <QColor>
#include <QString>
#include <array>

// How the display shows each phase of a run, apart from any window: the digits' colour, the
// gauge's mode, what a screen reader is told, and the flash when the time runs out.

// The lit segments' colour: lime while there is time, amber in the warning, red in overtime.
// A run that stopped at its end keeps lime: its time is simply up.
QRgb DigitColour(TRunPhase phase);
// The gauge's mode: striped in the warning, full with its word in overtime.
TGaugeMode GaugeModeOf(TRunPhase phase);
// What a screen reader is told, once, when a run enters a phase: "Plus que 5 minutes",
// "Temps écoulé", "Dépassement", "Dépassement maximal atteint"; nothing for the normal phase.
// The warning names its whole minutes, one at least, since it begins before the end.
QString PhaseAnnouncementText(TRunPhase phase, quint32 warningSeconds);
// Whether a change of phase means the time has just run out, which the end flash marks; a run
// already past its end (overtime reaching its largest count) does not flash again.
constexpr bool StartsEndFlash(TRunPhase from, TRunPhase to)
{
    const bool before = from == TRunPhase::Normal || from == TRunPhase::Warning;
    return before && (to == TRunPhase::Ended || to == TRunPhase::Overtime);
}

// One step of the end flash: the lit segments shown or hidden, for so long before the next.
struct TFlashStep
{
    bool Shown;
    int Milliseconds; // 0 on the last step: the digits stay as it leaves them
};

// The longest a flash may show or hide the digits and its whole length: at most one change of
// the picture every half second, three seconds in all, well under the three flashes a second
// that can bring on a seizure in pupils with photosensitive epilepsy.
inline constexpr int ShortestFlashStepMs = 500;
inline constexpr int LongestEndFlashMs = 3000;

// Hidden and shown again three times, half a second each, ending steady with the digits shown.
inline constexpr std::array<TFlashStep, 6> EndFlashSteps{
    {{false, 500}, {true, 500}, {false, 500}, {true, 500}, {false, 500}, {true, 0}}};
