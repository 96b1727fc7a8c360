#pragma once

#include "uProgramEnvironment.h"

#include <QApplication>
#include <exception>
#include <utility>

// Vardule's application object: an error that escapes an event handler is shown to the user in
// an error box and the program goes on. Qt's own texts (the file picker, the edit menus, the
// standard buttons) are French, as the program is, whatever the desktop's language.
class TVarduleApp : public QApplication
{
    Q_OBJECT

public:
    TVarduleApp(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The error box: the application's title, a stop icon, the text and OK.
    static void ShowError(const QString& text);
    // Shows a caught error of the project's type or a standard one in the error box; any other
    // error goes on unwinding.
    static void ShowError(const std::exception_ptr& error);
};

// Ends the process with `status` once Vardule has closed everything of its own (windows,
// settings, the sound thread, the application object), without the destructors of the
// libraries' static objects: Qt Multimedia 6.4 lets go of its PulseAudio connection in one of
// them without locking out the connection's own thread, and the two threads racing over the
// connection's events make the PulseAudio client library abort now and then ("Assertion
// 'm->io_events_please_scan == 0' failed at mainloop.c"). What those destructors would free,
// the system takes back with the process. Output is flushed first, and a sanitizer build
// checks for leaks as it would at a normal exit.
[[noreturn]] void EndProcess(int status);

// Runs a handler at the boundary of a slot connected to a signal: an error it throws is shown
// in the error box, as notify shows those of event handlers, instead of unwinding through Qt's
// signal emission.
template <typename Handler> void RunHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        TVarduleApp::ShowError(std::current_exception());
    }
}

// A slot for connect(): `handler`, taking no arguments, run through RunHandler.
template <typename Handler> auto Guarded(Handler handler)
{
    return [handler = std::move(handler)]() { RunHandler(handler); };
}

// What the settings take from the running program: its file, its version data, the host and
// the primary screen's width, read once at start.
TProgramEnvironment CurrentEnvironment();
