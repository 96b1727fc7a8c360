#pragma once

#include "uRunRequest.h"
#include "uRunStatus.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;
class TConfig;
class TMain;
class TNavigChrono;
class TRemoteControl;

// The commands other programs give the stopwatch, whatever way they come (the command line
// through the single-instance socket, D-Bus, the phones' remote): run, pause, move the total,
// switch the beeps, close the stopwatch, the remote on or off, and the stopwatch's status. Each
// acts on the main window and its open run bar as the teacher's own clicks and keys would, on the
// event loop's thread, and never waits there: a Run that has to open the stopwatch answers once the
// run has started in it.
class TRunCommands : public QObject
{
    Q_OBJECT

public:
    using TReplyHandler = std::function<void(const TRunReply&)>;

    // `config` is the program's settings, which the commands read (the run the stopwatch would
    // open on, the remote's address and port); it outlives them.
    TRunCommands(const TConfig& config, TMain* main, QObject* parent = nullptr);
    ~TRunCommands() override;

    const TConfig& Settings() const { return FConfig; }

    // Carries out the request; `done` is given the reply, at once or, for a Run that opens the
    // stopwatch, once the run has started (or could not).
    void Execute(const TRunRequest& request, const TReplyHandler& done);
    // Where the stopwatch stands now. Closed, the time is the one it would open on.
    TRunStatus Status() const;
    // The phones' remote, on while the stopwatch is open and the teacher or a command wants it.
    TRemoteControl& Remote() const { return *FRemote; }

Q_SIGNALS:
    // The state changed (told once the change has settled, never for a passing one).
    void StateChanged(TRunState state);
    // The time, the gauge or the beeps shown may have changed.
    void ShownChanged();

private:
    using TStopwatchAction = std::function<TRunReply(TNavigChrono& bar)>;
    struct TPendingRun
    {
        TStopwatchAction Action; // what to do once the stopwatch is open
        TReplyHandler Done;
    };

    // Does `action` on the stopwatch, opening it first when it is closed.
    void WithStopwatch(const TStopwatchAction& action, const TReplyHandler& done);
    TRunReply RunOn(TNavigChrono& bar, quint32 total);
    TRunReply Pause();
    TRunReply Adjust(qint32 seconds);
    TRunReply QuitStopwatch();
    TRunReply SwitchBeeps();
    TRunReply RemoteOn();
    // Opens the stopwatch for the runs waiting for it.
    void OpenForPendingRuns();
    void StartPendingRuns();
    void FailPendingRuns(const QString& reason);
    void Watch();
    // Compares the state with the one last told, once the event loop is back.
    void ScheduleCheck();

    const TConfig& FConfig;
    QPointer<TMain> FMain;
    TRemoteControl* FRemote;
    std::vector<TPendingRun> FPending;
    bool FOpening = false;
    bool FCheckQueued = false;
    TRunState FToldState = TRunState::Closed;
};

// Why another program cannot open the stopwatch while `modal`, one of Vardule's windows,
// waits for the teacher's answer.
QString ModalWindowReason(const QWidget& modal);
