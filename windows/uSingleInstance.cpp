#include "uSingleInstance.h"

#include "uDesktopX11.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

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
    if (FLock->tryLock(0)) {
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
    // Whatever a peer sends, the most it can cause is this window coming to the front and the
    // end of a launch's feedback; the socket sits in the user's private folder. The request is
    // read whole once the peer has sent it (it then disconnects), or after a short wait.
    auto* wait = new QTimer(peer);
    wait->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [this, peer, answered] {
        if (*answered)
            return;
        *answered = true;
        const QList<QByteArray> lines = peer->read(RequestMax).split('\n');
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
    connect(peer, &QLocalSocket::disconnected, this, answer);
    connect(peer, &QLocalSocket::readyRead, this, [peer, answer] {
        if (peer->bytesAvailable() >= RequestMax)
            answer();
    });
    connect(wait, &QTimer::timeout, this, answer);
    wait->start(RequestWaitMs);
    if (peer->state() != QLocalSocket::ConnectedState)
        answer();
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
