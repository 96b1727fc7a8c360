#pragma once

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// A D-Bus session bus of the test's own (dbus-daemon --session), so that services a test
// registers there are seen by the code under test and by nothing else. Start it before the
// application connects to its session bus: Start sets DBUS_SESSION_BUS_ADDRESS.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus()
    {
        if (FDaemon.state() != QProcess::NotRunning) {
            FDaemon.terminate();
            if (!FDaemon.waitForFinished(3000))
                FDaemon.kill();
            FDaemon.waitForFinished(2000);
        }
    }

    bool Start(QString* why)
    {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (daemon.isEmpty()) {
            *why = u"dbus-daemon is not installed"_s;
            return false;
        }
        FDaemon.start(daemon,
                      {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        if (!FDaemon.waitForStarted(5000) || !FDaemon.waitForReadyRead(5000)) {
            *why = u"dbus-daemon did not start"_s;
            return false;
        }
        FAddress = QString::fromUtf8(FDaemon.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toUtf8());
        return !FAddress.isEmpty();
    }

    QString Address() const { return FAddress; }

private:
    QProcess FDaemon;
    QString FAddress;
};
