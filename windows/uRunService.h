#pragma once

#include "uRunStatus.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class TRunCommands;

// The stopwatch's commands on the session bus, under Vardule's application id: the methods Run,
// Pause, Adjust(seconds) and QuitStopwatch, the properties State, Shown, TotalSeconds and
// ElapsedSeconds, and StateChanged(state). The interface is described for other programs in
// the file the package installs (uRunService.xml.in). Every call is answered without waiting
// on the event loop's thread: a Run that opens the stopwatch answers once the run has started.
class TRunService : public QObject
{
    Q_OBJECT
    // The interface is named after the application id (VARDULE_DBUS_INTERFACE, from the top
    // CMakeLists.txt); Qt's D-Bus looks the properties' interface up here.
    Q_CLASSINFO("D-Bus Interface", VARDULE_DBUS_INTERFACE)
    Q_PROPERTY(QString State READ state)
    Q_PROPERTY(QString Shown READ shown)
    Q_PROPERTY(uint TotalSeconds READ totalSeconds)
    Q_PROPERTY(uint ElapsedSeconds READ elapsedSeconds)

public:
    explicit TRunService(TRunCommands* commands, QObject* parent = nullptr);
    ~TRunService() override;

    // The bus name, the object's path and the interface's name, from the application id.
    static QString ServiceName();
    static QString ObjectPath();
    static QString InterfaceName();

    // Puts the object and the name on the session bus; false (with a warning) when there is
    // no session bus or the name is taken: Vardule runs on without it.
    bool Register(const QDBusConnection& bus = QDBusConnection::sessionBus());

    QString state() const;
    QString shown() const;
    uint totalSeconds() const;
    uint elapsedSeconds() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Run(const QDBusMessage& call);
    Q_SCRIPTABLE void Pause(const QDBusMessage& call);
    Q_SCRIPTABLE void Adjust(int seconds, const QDBusMessage& call);
    Q_SCRIPTABLE void QuitStopwatch(const QDBusMessage& call);

Q_SIGNALS:
    Q_SCRIPTABLE void StateChanged(const QString& state);

private:
    void Tell(TRunState state);

    TRunCommands* FCommands;
    QDBusConnection FBus;
    bool FRegistered = false;
};
