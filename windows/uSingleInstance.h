#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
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

// One Vardule per user session: the first start holds a lock file and listens on a local
// socket, both in the user's private runtime folder; a later start finds the lock taken, asks
// the running one to come to the front, and goes away. Nothing goes over the network.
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

Q_SIGNALS:
    // A later start asks this one to show itself; `launch` holds what the desktop gave that start
    // (only tokens of the form desktops make, others are left out).
    void ActivationRequested(const TLaunchTokens& launch);

private:
    void Listen();
    bool AskRunningToShow(const TLaunchTokens& launch);
    void Answer(QLocalSocket* peer);

    QString FBase;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
