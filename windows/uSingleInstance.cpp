#include "uSingleInstance.h"

#include "uDesktopX11.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// How long a later start tries to reach a running one that is still starting.
constexpr int ReachTimeoutMs = 5000;
constexpr QByteArrayView ShowRequest = "show\n";
// What a later start may send at most: the request and the two tokens, one a line.
constexpr qint64 RequestMax = 1024;
// How long the running one waits for the whole request of a start that connected.
constexpr int RequestWaitMs = 2000;
// The request's lines after the first: the launch tokens a later start was given, which the
// running one uses to take the focus and end the desktop's launch feedback.
constexpr QByteArrayView StartupIdKey = "startup-id=";
constexpr QByteArrayView ActivationTokenKey = "activation-token=";
// A later start's tries: each waits this long for the connection, then pauses before the next.
constexpr int ConnectWaitMs = 500;
constexpr int RetryPauseMs = 100;
// How long a later start waits for its request to leave, then for the running one to hang up.
constexpr int SendWaitMs = 1000;
// How long a start waits for the lock: a command's sender may hold it for an instant to learn
// whether a Vardule runs.
constexpr int ClaimWaitMs = 500;
// How long a command's sender waits for the reply: a Run that opens the stopwatch answers once
// the run has started in it.
constexpr int ReplyWaitMs = 30000;

// Whether the peer is a process of this user. The socket file is the user's alone already;
// this holds even where the runtime folder is not private (a shared temporary folder).
bool SameUser(const QLocalSocket& peer)
{
#ifdef Q_OS_LINUX
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    Q_UNUSED(peer);
    return true;
#endif
}
} // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), FBase(QDir(RuntimeFolder()).filePath(name))
{}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::RuntimeFolder()
{
    // XDG_RUNTIME_DIR: private to the user (Qt checks that it is and makes one otherwise).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

bool TSingleInstance::Claim(const TLaunchTokens& launch)
{
    FLock = std::make_unique<QLockFile>(FBase + u".lock"_s);
    // The lock is held for the whole run: only a dead holder makes it stale, never its age.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(ClaimWaitMs)) {
        Listen();
        return true;
    }
    if (FLock->error() != QLockFile::LockFailedError) {
        // No lock can be taken here at all (an unusable runtime folder): run rather than not.
        qWarning("Vardule: no single-instance lock in %s", qPrintable(RuntimeFolder()));
        return true;
    }
    if (!AskRunningToShow(launch))
        qWarning("Vardule: another Vardule runs but did not answer");
    return false;
}

void TSingleInstance::Listen()
{
    const QString socket = FBase + u".socket"_s;
    // A socket left by a Vardule that was killed: the lock says none runs now.
    QLocalServer::removeServer(socket);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(socket)) {
        qWarning("Vardule: cannot listen on %s: %s", qPrintable(socket),
                 qPrintable(FServer->errorString()));
        return;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = FServer->nextPendingConnection())
            Answer(peer);
    });
}

void TSingleInstance::Answer(QLocalSocket* peer)
{
    if (!SameUser(*peer)) {
        qWarning("Vardule: a process of another user reached the single-instance socket");
        peer->abort();
        peer->deleteLater();
        return;
    }
    // A later start sends "show" and its launch tokens, then hangs up: at the most, this window
    // comes to the front and a launch's feedback ends. A command is one line, answered on the
    // same connection. The request is read whole once it is in (a command's line, or whatever
    // a start sent by the time it hangs up), or after a short wait.
    auto* wait = new QTimer(peer);
    wait->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    auto request = std::make_shared<QByteArray>();
    const auto answer = [this, peer, answered, request, wait](bool ended) {
        if (*answered)
            return;
        *request += peer->read(RequestMax - request->size());
        const qsizetype lineEnd = request->indexOf('\n');
        const bool full = request->size() >= RequestMax;
        const QByteArray first = lineEnd < 0 ? *request : request->left(lineEnd);
        const bool show = lineEnd < 0 || first == ShowRequest.chopped(1);
        if (show && !ended && !full)
            return;
        *answered = true;
        wait->stop();
        if (!show) {
            Carry(peer, first);
            return;
        }
        const QList<QByteArray> lines = request->split('\n');
        TLaunchTokens launch;
        for (const QByteArray& line : lines) {
            if (line.startsWith(StartupIdKey)) {
                const QByteArray id = line.mid(StartupIdKey.size());
                if (ValidLaunchToken(id))
                    launch.StartupId = id;
            } else if (line.startsWith(ActivationTokenKey)) {
                const QByteArray token = line.mid(ActivationTokenKey.size());
                if (ValidLaunchToken(token))
                    launch.ActivationToken = token;
            }
        }
        peer->disconnectFromServer();
        peer->deleteLater();
        Q_EMIT ActivationRequested(launch);
    };
    connect(peer, &QLocalSocket::disconnected, this, [answer] { answer(true); });
    connect(peer, &QLocalSocket::readyRead, this, [answer] { answer(false); });
    connect(wait, &QTimer::timeout, this, [answer] { answer(true); });
    wait->start(RequestWaitMs);
    if (peer->state() != QLocalSocket::ConnectedState)
        answer(true);
    else if (peer->bytesAvailable() > 0)
        answer(false);
}

void TSingleInstance::Carry(QLocalSocket* peer, const QByteArray& line)
{
    // The peer may hang up before the reply: the reply then goes nowhere.
    QPointer<QLocalSocket> to(peer);
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    const auto reply = [to](const TRunReply& answer) {
        if (to == nullptr)
            return;
        if (to->state() == QLocalSocket::ConnectedState) {
            to->write(ReplyLine(answer));
            to->disconnectFromServer();
        }
        if (to->state() == QLocalSocket::UnconnectedState)
            to->deleteLater();
    };
    // Whatever came, it is read as one of the known commands with its number within bounds,
    // or not at all.
    const std::optional<TRunRequest> request = ParseRequestLine(line);
    if (!request) {
        reply({TCommandStatus::BadInput, u"requête non comprise."_s});
        return;
    }
    if (!FCommands) {
        reply({TCommandStatus::Refused, u"Vardule démarre encore."_s});
        return;
    }
    FCommands(*request, reply);
}

bool TSingleInstance::LockHeld() const
{
    QLockFile lock(FBase + u".lock"_s);
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

TSendOutcome TSingleInstance::Send(const TRunRequest& request, TRunReply* reply)
{
    // A Vardule still starting holds the lock before it listens: tried for a while then.
    const QDeadlineTimer deadline(ReachTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(FBase + u".socket"_s);
        if (!socket.waitForConnected(ConnectWaitMs)) {
            if (!LockHeld())
                return TSendOutcome::NotRunning;
            QThread::msleep(RetryPauseMs);
            continue;
        }
        socket.write(RequestLine(request));
        socket.waitForBytesWritten(SendWaitMs);
        const QDeadlineTimer replyDeadline(ReplyWaitMs);
        while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
               !replyDeadline.hasExpired())
            socket.waitForReadyRead(int(std::max<qint64>(1, replyDeadline.remainingTime())));
        const std::optional<TRunReply> answer =
            socket.canReadLine() ? ParseReplyLine(socket.readLine(RequestMax).chopped(1))
                                 : std::nullopt;
        socket.disconnectFromServer();
        if (!answer)
            return TSendOutcome::NoAnswer;
        *reply = *answer;
        return TSendOutcome::Answered;
    }
    return LockHeld() ? TSendOutcome::NoAnswer : TSendOutcome::NotRunning;
}

bool TSingleInstance::AskRunningToShow(const TLaunchTokens& launch)
{
    // The running one may be starting still and not listen yet: try for a while.
    const QDeadlineTimer deadline(ReachTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(FBase + u".socket"_s);
        if (socket.waitForConnected(ConnectWaitMs)) {
            QByteArray request = ShowRequest.toByteArray();
            if (ValidLaunchToken(launch.StartupId))
                request += StartupIdKey.toByteArray() + launch.StartupId + '\n';
            if (ValidLaunchToken(launch.ActivationToken))
                request += ActivationTokenKey.toByteArray() + launch.ActivationToken + '\n';
            socket.write(request);
            socket.waitForBytesWritten(SendWaitMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(SendWaitMs);
            return true;
        }
        QThread::msleep(RetryPauseMs);
    }
    return false;
}
