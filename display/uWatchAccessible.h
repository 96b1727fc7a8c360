#pragma once

#include "uRunSettings.h"

#include <QAccessibleWidget>
#include <QString>
#include <array>

class TWatchChrono;

// What a screen reader says of the display: the time as the digits show it and the gauge's
// percentage, "00:04:59, 2 %"; in overtime, where the digits count the time past the end and a
// percentage would mean nothing, "00:00:05, dépassement". Digits above 9 are read as 9.
QString WatchSpokenText(const std::array<quint8, 6>& digits, qint32 percent,
                        TRunPhase phase = TRunPhase::Normal);

// Makes assistive technologies see the display's own widgets as what they show (see
// TWatchChronoAccessible, TGaugeAccessible). Safe to call more than once.
void InstallDisplayAccessibility();

// The display window as assistive technologies see it: a window with three parts, the time (a
// label whose name is WatchSpokenText, kept by the window), the progress bar, and the notice of
// the run's phase (a notification that appears with its text when the run enters a phase). The
// six digit boxes are only the time's picture and are left out.
class TWatchChronoAccessible : public QAccessibleWidget
{
public:
    explicit TWatchChronoAccessible(TWatchChrono* watch);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    std::array<QWidget*, 3> Parts() const;
};
