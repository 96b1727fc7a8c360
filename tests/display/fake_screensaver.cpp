// A stand-in for the desktop's screen saver service (org.freedesktop.ScreenSaver) on the session
// bus named by DBUS_SESSION_BUS_ADDRESS: it answers Inhibit with a new cookie and writes every
// call on its own line to standard output, "Inhibit<TAB>application<TAB>reason<TAB>cookie" and
// "UnInhibit<TAB>cookie"; "ready" once the service is registered.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <cstdio>

class TScreenSaverService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        const uint cookie = ++FLastCookie + 4000;
        Say(QStringLiteral("Inhibit\t%1\t%2\t%3").arg(application, reason).arg(cookie));
        return cookie;
    }
    void UnInhibit(uint cookie) { Say(QStringLiteral("UnInhibit\t%1").arg(cookie)); }

private:
    static void Say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    uint FLastCookie = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TScreenSaverService service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot register the service\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fake_screensaver.moc"
