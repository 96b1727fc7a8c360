#pragma once

#include "uScreenSizes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QScreen;
class QWidget;

// The options window's text for a screen: its name and size in pixels, "HDMI-1 — 1920 × 1080".
QString ScreenChoiceText(const QString& name, QSize size);

// The screen the display opens on: the connected screen called `name`; for an empty or unknown
// name (a projector unplugged since it was chosen) the screen `mainWindow` is on, or the
// primary screen without one. Null only when no screen is connected at all.
QScreen* DisplayScreenOf(const QString& name, const QWidget* mainWindow);

// The display's size on a screen whose usable area is `screen`: a fixed size as stored, or for the
// full width (and for a fixed size wider than the screen) the screen's width, with room left under
// the display for a bar `barHeight` high.
TScreenSize DisplaySizeOn(int userScreenSize, const QRect& screen, int barHeight);

// Where the display goes on a screen: its usable area (under a top panel, beside a side one), or
// its whole area when the platform reports none. Empty for no screen.
QRect DisplayAreaOf(const QScreen* screen);

// Where the bar's frame goes under the display's frame `displayFrame`: touching it, left edges
// aligned, never overlapping.
QPoint BarPlaceUnder(const QRect& displayFrame);

// Puts a window whose title bar is on no screen any more (its screen was unplugged) in the middle
// of the primary screen, where the teacher can take it; leaves any other window where it is.
void BringOnScreen(QWidget* window);
