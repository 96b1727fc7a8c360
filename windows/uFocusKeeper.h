#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <optional>

class QWidget;

// Keeps the keyboard where it is while one of Vardule's windows shows for another program (a
// script opened the stopwatch, or closed it and brought the main window back): a window manager
// that gives every new window the focus (openbox) gives it to that window all the same, and
// this gives it back to the window the teacher was in, as the desktop's task list would. Only
// a window of another program is given it back; X11 only. Made just before the showing, it ends
// at the window's first activation, or after a short while.
class TFocusKeeper : public QObject
{
    Q_OBJECT

public:
    explicit TFocusKeeper(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
    std::optional<quint64> FHadFocus; // the X11 window active as the showing began
};
