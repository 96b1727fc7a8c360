#pragma once

#include "uRemoteView.h"
#include "uRunStatus.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class QWidget;
class TRemoteServer;
class TRemoteWindow;
class TRunCommands;

// What a phone shows of the stopwatch's status: the time as the strip shows it, the phase in
// the strip's words, the gauge's percentage and the beeps.
TRemoteView RemoteViewOf(const TRunStatus& status, bool beeps, quint32 warningSeconds);

// The phones' remote as the teacher has it: off until asked, then the server on the classroom
// network's address (or the stored one) with a fresh token, the stopwatch's view published to
// it as it changes, and the phones' buttons carried out by the same commands as the keyboard's
// and the command line's (TRunCommands). Off again when the stopwatch closes.
class TRemoteControl : public QObject
{
    Q_OBJECT

public:
    explicit TRemoteControl(TRunCommands& commands, QObject* parent = nullptr);
    ~TRemoteControl() override;

    // Turns the remote on, with a new token, at the stored address and port; the reason, in
    // French, when it cannot. Already on, it stays as it is.
    std::optional<QString> Start();
    // Turns it off: the phones are let go, the token forgotten.
    void Stop();
    bool IsOn() const;
    // The page's full address, token included; empty while off.
    QUrl PageUrl() const;
    int Phones() const;
    // Turns the remote on if it is off and shows its window over `owner` (the run bar).
    void ShowWindow(QWidget* owner);

Q_SIGNALS:
    // On, off, or another number of phones.
    void Changed();

private:
    void PublishSoon();
    void Publish();
    void Carry(TRemoteCommand command, const std::function<void(const QString&)>& reply);

    TRunCommands& FCommands;
    TRemoteServer* FServer;
    QPointer<TRemoteWindow> FWindow;
    bool FPublishQueued = false;
};
