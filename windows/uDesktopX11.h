#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <optional>

// What Vardule asks of an X11 desktop beyond Qt: which window has the focus, and the end of a
// launch's "starting…" feedback. Each does nothing (or answers false) on another platform.

// Whether Vardule runs on an X server (Qt's xcb platform, directly or through Xwayland).
bool X11DesktopReachable();

// The window the window manager says is active (_NET_ACTIVE_WINDOW): 0 for none (the focus went
// nowhere), nullopt when it does not say or Vardule is not on X11.
std::optional<quint64> X11ActiveWindow();

// Asks the window manager to give `window` (one of Vardule's own) the focus, as the desktop's
// task list does when the teacher picks a window there. Window managers that keep programs from
// taking the focus by themselves (xfwm4) grant this one. Nothing off X11.
void X11ActivateAsTaskList(quint64 window);

// Whether `id` is a startup id or an activation token as desktops make them: 1 to 200 printable
// ASCII characters, none of them a space, a quote or a backslash.
bool ValidLaunchToken(const QByteArray& id);

// Ends the desktop's "starting…" feedback for the launch `id` (the DESKTOP_STARTUP_ID the desktop
// gave a later start of Vardule): the "remove" message of the startup-notification protocol,
// sent to the root window. Nothing for an id that is not valid.
void X11EndStartup(const QByteArray& id);

// Tells when the window manager says another window is active, or none: the change of
// _NET_ACTIVE_WINDOW on the root window, read from the X server's events as Qt receives them,
// without asking the server anything meanwhile. Nothing off X11.
class TX11ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TX11ActiveWindowWatch(QObject* parent = nullptr);
    ~TX11ActiveWindowWatch() override;
    TX11ActiveWindowWatch(const TX11ActiveWindowWatch&) = delete;
    TX11ActiveWindowWatch& operator=(const TX11ActiveWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Changed();

private:
    quint32 FRoot = 0;
    quint32 FActiveAtom = 0; // 0 off X11
};
