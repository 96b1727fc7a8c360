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
            if (line.startsWith("startup-id=") && ValidLaunchToken(line.mid(11)))
                launch.StartupId = line.mid(11);
            else if (line.startsWith("activation-token=") && ValidLaunchToken(line.mid(17)))
                launch.ActivationToken = line.mid(17);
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
        if (socket.waitForConnected(500)) {
            QByteArray request = ShowRequest.toByteArray();
            if (ValidLaunchToken(launch.StartupId))
                request += "startup-id=" + launch.StartupId + '\n';
            if (ValidLaunchToken(launch.ActivationToken))
                request += "activation-token=" + launch.ActivationToken + '\n';
            socket.write(request);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}
