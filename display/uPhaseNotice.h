#pragma once

#include <QWidget>

// What the display tells screen readers of the run's phase, once each time the run enters one.
// Qt 6.4 has no announcement event; a new name, a new description or an alert reach Orca only
// for the object with the focus, which the display never has. A notification, though, is read
// out when it appears, wherever the focus is: this widget is one (TWatchChronoAccessible), hidden
// while there is nothing to tell, and shown with its text as its name at each phase entered.
// It draws nothing: a transparent pixel in its owner's corner.
class TPhaseNotice : public QWidget
{
    Q_OBJECT

public:
    explicit TPhaseNotice(QWidget* owner);

    // The text last told; empty while hidden.
    QString Text() const { return accessibleName(); }
    // Tells `text`, once: the notice appears with it even when it is the text already shown.
    // An empty text hides the notice.
    void Announce(const QString& text);
};
