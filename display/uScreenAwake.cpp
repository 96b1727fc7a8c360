/*
 * Holds the screen saver off from construction to destruction. The constructor tries the means of
 * its platform and records in FMethod the one that worked; the destructor undoes that one alone.
 * Off Windows the session bus service comes first and X11 is tried only if it fails, so two holds
 * are never taken together.
 */
#include "uScreenAwake.h"

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#ifdef VARDULE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#endif

#ifdef VARDULE_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
// Xlib's macros that clash with ordinary names.
#undef None
#undef Bool
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef VARDULE_HAVE_DBUS
const QString ScreenSaverService = u"org.freedesktop.ScreenSaver"_s;
const QString ScreenSaverPath = u"/org/freedesktop/ScreenSaver"_s;
// A desktop that does not answer within this time is treated as having no service.
constexpr int CallTimeoutMs = 2000;
#endif

#ifdef VARDULE_HAVE_XSS
Display* X11Display()
{
    // Null when the application does not run on X11, under Wayland for example; SuspendX11 then
    // reports failure.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
#endif

} // namespace

TScreenAwake::TScreenAwake(const QString& applicationName, const QString& reason)
{
#ifdef Q_OS_WIN
    Q_UNUSED(applicationName);
    Q_UNUSED(reason);
    // ES_CONTINUOUS makes the request last until the next such call instead of only resetting the
    // idle timers. The state belongs to the calling thread, so the object must be destroyed on the
    // thread that made it. Zero means failure and leaves FMethod at None.
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0)
        FMethod = TMethod::WindowsExecutionState;
#else
    if (InhibitThroughService(applicationName, reason))
        FMethod = TMethod::ScreenSaverService;
    else if (SuspendX11(true))
        FMethod = TMethod::X11Suspend;
#endif
}

TScreenAwake::~TScreenAwake()
{
    switch (FMethod) {
    case TMethod::ScreenSaverService: {
#ifdef VARDULE_HAVE_DBUS
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                           ScreenSaverService, u"UnInhibit"_s);
        // The cookie from Inhibit tells the service which hold to end.
        call << FCookie;
        QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMs);
#endif
        break;
    }
    case TMethod::X11Suspend:
        SuspendX11(false);
        break;
    case TMethod::WindowsExecutionState:
#ifdef Q_OS_WIN
        // ES_CONTINUOUS alone clears the display and system requirements.
        SetThreadExecutionState(ES_CONTINUOUS);
#endif
        break;
    case TMethod::None:
        break;
    }
}

bool TScreenAwake::InhibitThroughService(const QString& applicationName, const QString& reason)
{
#ifdef VARDULE_HAVE_DBUS
    // Without a session bus of its own the desktop has no such service; asking for the bus
    // then would only start a stray one.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") &&
        !QFile::exists(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                       u"/bus"_s))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking the bus first spares a call that would only wait for its time-out.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(ScreenSaverService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                       ScreenSaverService, u"Inhibit"_s);
    call << applicationName << reason;
    // Blocks the caller for two seconds at most; an error or a time-out gives an invalid reply,
    // and the constructor goes on to X11.
    const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (!reply.isValid())
        return false;
    FCookie = reply.value();
    return true;
#else
    Q_UNUSED(applicationName);
    Q_UNUSED(reason);
    return false;
#endif
}

// The X server counts suspends for each client, so one true needs exactly one false; FMethod sees
// to that.
bool TScreenAwake::SuspendX11(bool suspend)
{
#ifdef VARDULE_HAVE_XSS
    Display* display = X11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return false;
    XScreenSaverSuspend(display, suspend ? True : False);
    // Xlib buffers requests: without the flush this one could wait until later X traffic.
    XFlush(display);
    return true;
#else
    Q_UNUSED(suspend);
    return false;
#endif
}
