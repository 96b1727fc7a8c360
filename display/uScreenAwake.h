#pragma once

#include <QString>

// Keeps the screen awake while it lives: the screen saver and the display's power saving are held
// off, and released when it is destroyed. On a desktop that offers the freedesktop screen saver
// service on the session bus (GNOME, KDE, Xfce) it asks that service; on X11 without one it
// suspends the X server's own saver; on Windows it asks the system to keep the display on. Where
// none of these is at hand it does nothing: a sleeping screen is no reason to stop a run.
class TScreenAwake
{
public:
    enum class TMethod
    {
        None,
        ScreenSaverService, // org.freedesktop.ScreenSaver Inhibit / UnInhibit
        X11Suspend,         // the MIT-SCREEN-SAVER extension's suspend
        WindowsExecutionState,
    };

    // Holds the saver off at once; reason is what the desktop may show the user.
    explicit TScreenAwake(const QString& applicationName, const QString& reason);
    ~TScreenAwake();
    TScreenAwake(const TScreenAwake&) = delete;
    TScreenAwake& operator=(const TScreenAwake&) = delete;

    TMethod Method() const { return FMethod; }

private:
    bool InhibitThroughService(const QString& applicationName, const QString& reason);
    bool SuspendX11(bool suspend);

    TMethod FMethod = TMethod::None;
    quint32 FCookie = 0;
};
