#pragma once

#include "uRunRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// What the desktop gave a start of Vardule to end its "starting…" feedback with: the X11 startup
// id (DESKTOP_STARTUP_ID) and the Wayland activation token (XDG_ACTIVATION_TOKEN); either may be
// empty.
struct TLaunchTokens
{
    QByteArray StartupId;
    QByteArray ActivationToken;
};

// How a request sent to the running Vardule came out.
enum class TSendOutcome : quint8
{
    Answered,   // the reply is there
    NotRunning, // no Vardule runs in this session
    NoAnswer,   // one runs but did not answer in time
};

// One Vardule per user session: the first start holds a lock file and listens on a local
// socket, both in the user's private runtime folder; a later start finds the lock taken, asks
// the running one to come to the front, and goes away. Nothing goes over the network. The same
// socket carries the commands of the command line (Send): one request line, one reply line.
// Only the user's own processes reach it: the folder and the socket are the user's alone, and
// on Linux each peer's user is checked as it connects.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    // name: what the lock file and the socket are called in the runtime folder.
    explicit TSingleInstance(const QString& name, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the one to run (it then answers later starts). False when
    // another runs: it has been asked to come to the front, and handed `launch` to end the
    // desktop's feedback for this start.
    bool Claim(const TLaunchTokens& launch = {});

    // The runtime folder of the user session, where the lock and the socket are.
    static QString RuntimeFolder();

    // What carries out the commands that come through the socket; without one, they are
    // refused.
    using TReplyHandler = std::function<void(const TRunReply&)>;
    using TCommandHandler = std::function<void(const TRunRequest&, const TReplyHandler&)>;
    void SetCommandHandler(TCommandHandler handler) { FCommands = std::move(handler); }

    // Hands a request to the Vardule that runs in this session, as a later start (this object
    // claims nothing) and waits for its reply, which a Run that opens the stopwatch gives once
    // the run has started.
    TSendOutcome Send(const TRunRequest& request, TRunReply* reply);

Q_SIGNALS:
    // A later start asks this one to show itself; `launch` holds what the desktop gave that start
    // (only tokens of the form desktops make, others are left out).
    void ActivationRequested(const TLaunchTokens& launch);

private:
    void Listen();
    bool AskRunningToShow(const TLaunchTokens& launch);
    void Answer(QLocalSocket* peer);
    void Carry(QLocalSocket* peer, const QByteArray& line);
    // Whether a Vardule holds the lock (one runs, or is starting).
    bool LockHeld() const;

    QString FBase;
    TCommandHandler FCommands;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
