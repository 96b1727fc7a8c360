#pragma once

#include <QObject>
#include <array>

class QSocketNotifier;

// The end of the teacher's session as it reaches a desktop program: the session manager asking
// for what is to be kept (at logout, which may still be cancelled), then SIGTERM (systemd ends a
// session's processes that way), SIGHUP (its terminal closed) or SIGINT (Ctrl+C in a terminal).
// A signal handler may do almost nothing safely: it writes the signal's number to a socket pair,
// and this object reports it from the interface thread's event loop. The handlers belong to the
// process: one such object at a time; its destructor gives the signals back their old handling.
// On Windows the session manager's request comes the same way; the console's Ctrl+C, Ctrl+Break
// and closing (for a start from a terminal) stand for SIGINT and SIGTERM (uSessionEndWin.cpp).
class TSessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    // Whether the signals are caught (false when the socket pair could not be made: they then
    // end the program as before).
    bool Catching() const;

Q_SIGNALS:
    // The session manager asks for the settings to be kept now; the session may still go on.
    void SaveRequested();
    // A signal asks the program to end. Given once: later signals change nothing while it ends,
    // so that a second SIGTERM cannot cut a save short.
    void EndRequested(int signal);

private:
    void ReadSignals();

    std::array<int, 2> FPair{-1, -1}; // written by the handler, read here
    QSocketNotifier* FNotifier = nullptr;
    bool FEnding = false;
#ifdef Q_OS_WIN
    bool FCatching = false; // the console's events reach this object
#endif
};
