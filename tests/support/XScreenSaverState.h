#pragma once

#include <QString>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

// An X server's own view of its screen saver, on a connection of the test's: armed as
// `xset s N N` does, read back through the screen saver extension's query.
class XScreenSaverState
{
public:
    explicit XScreenSaverState(const QString& display)
        : FDisplay(XOpenDisplay(display.toLocal8Bit().constData()))
    {}
    ~XScreenSaverState()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    XScreenSaverState(const XScreenSaverState&) = delete;
    XScreenSaverState& operator=(const XScreenSaverState&) = delete;

    bool IsOpen() const { return FDisplay != nullptr; }

    // Saver after `seconds` idle seconds; starts idle now.
    void Arm(int seconds)
    {
        XSetScreenSaver(FDisplay, seconds, seconds, PreferBlanking, AllowExposures);
        XForceScreenSaver(FDisplay, ScreenSaverReset);
        XSync(FDisplay, False);
    }
    bool IsOn()
    {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(FDisplay, DefaultRootWindow(FDisplay), info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }

private:
    Display* FDisplay;
};
