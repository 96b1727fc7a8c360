#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct _XDisplay;

// Whether Qt will try only its X11 platform: none chosen on the command line, and
// QT_QPA_PLATFORM (`qpaPlatform`) empty or "xcb". A list with another platform after xcb has a
// fallback of Qt's own.
bool OnlyXcb(const QByteArray& qpaPlatform, bool platformArgument);

// The X server Qt is about to connect to, reached by Vardule first. Qt ends the process with
// abort() when its platform finds no display (a core dump, and a message that says to reinstall);
// and an X server that has just lost its last client resets and refuses connections for a moment
// (Xvfb, Xephyr, a forwarded display), which a start on a busy machine can meet. The connection
// is held until Qt has its own, so that the server cannot reset in between.
class TDisplayAtStart
{
public:
    TDisplayAtStart() = default;
    ~TDisplayAtStart();
    TDisplayAtStart(const TDisplayAtStart&) = delete;
    TDisplayAtStart& operator=(const TDisplayAtStart&) = delete;

    // Connects to the display DISPLAY names, trying again for up to `waitMs`; when it cannot,
    // the reason as the terminal says it.
    std::optional<QString> Reach(int waitMs);
    // Once Qt has connected.
    void Release();

private:
    _XDisplay* FConnection = nullptr;
};
