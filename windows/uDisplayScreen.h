#pragma once

#include "uScreenSizes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>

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

// The screen the display belongs on, followed while screens come, go and change: the chosen one
// when it is connected, otherwise the main window's (DisplayScreenOf). The projector's cable
// pulled during a run sends the display to a remaining screen; plugged in again, back to the
// projector.
class TDisplayScreen : public QObject
{
    Q_OBJECT

public:
    // Starts on the screen the display belongs on now, following none of the screens' changes
    // until Follow. `chosen` is the screen's name as the settings have it, empty for the main
    // window's.
    TDisplayScreen(const QString& chosen, const QWidget* mainWindow, QObject* owner);

    // The screen the display is on; null when no screen was connected at the last look, or when
    // that screen has gone since (a Moved signal then follows).
    QScreen* Screen() const { return FScreen; }
    // That screen's name and its usable area (DisplayAreaOf) at the last look.
    const QString& Name() const { return FName; }
    const QRect& Area() const { return FArea; }

    // From now on, looks at the screens again whenever one comes, goes or changes, once Qt has
    // settled them.
    void Follow();
    // Looks at the screens again: emits Moved when the display belongs on another screen than
    // the last one, or that screen's usable area changed; nothing otherwise.
    void Check();

Q_SIGNALS:
    // The display belongs on `screen` now, whose usable area is Area().
    void Moved(QScreen* screen);

private:
    // Watches one screen's size and usable area.
    void Watch(QScreen* screen);
    // Checks once Qt has settled its screens after a change.
    void CheckLater();
    // Takes `screen` as the one the display is on.
    void Take(QScreen* screen);

    QString FChosen;
    QPointer<const QWidget> FMainWindow;
    bool FFollowing = false;
    QPointer<QScreen> FScreen;
    QString FName;
    QRect FArea;
};
