#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Keeps the run bar right under the display strip where the window manager really put it: below a
// top panel, wherever a compositor moved it, and again whenever the strip moves or changes size
// later. The bar's frame touches the strip's frame and never overlaps it.
class TStripFollower : public QObject
{
    Q_OBJECT

public:
    TStripFollower(QWidget* display, QWidget* bar);

    // Puts the bar under the strip now, if both are shown.
    void Follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FDisplay;
    QPointer<QWidget> FBar;
    QTimer FSettle; // gathers the moves a window manager makes while it frames a window
};

// Gives the keyboard back to the bar when no window has it any more: a window opened over the run
// closed and the window manager left the focus nowhere, or on the display, which takes none (Xfce
// does). Only on X11, where the window manager says which window is active; the bar then asks
// for the focus, as a click on it would. Woken by the window manager's changes of the active
// window and by Qt's of its own, never by a clock of its own.
class TKeysBack : public QObject
{
    Q_OBJECT

public:
    TKeysBack(QWidget* bar, QWidget* display);

private:
    void Check();

    QPointer<QWidget> FBar;
    QPointer<QWidget> FDisplay;
    QTimer FSettle;    // gathers the changes a closing window brings, and paces a second request
    int FRequests = 0; // made since Vardule last had the focus
};
