#include "uSingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
// How long a later start tries to reach a running one that is still starting.
constexpr int ReachTimeoutMs = 5000;
constexpr QByteArrayView ShowRequest = "show\n";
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

bool TSingleInstance::Claim()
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
    if (!AskRunningToShow())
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
        while (QLocalSocket* peer = FServer->nextPendingConnection()) {
            // Whatever a peer sends, the one thing it can cause is this window coming to the
            // front; the socket sits in the user's private folder.
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            peer->disconnectFromServer();
            Q_EMIT ActivationRequested();
        }
    });
}

bool TSingleInstance::AskRunningToShow()
{
    // The running one may be starting still and not listen yet: try for a while.
    const QDeadlineTimer deadline(ReachTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(FBase + u".socket"_s);
        if (socket.waitForConnected(500)) {
            socket.write(ShowRequest.data(), ShowRequest.size());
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
