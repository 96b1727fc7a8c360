#pragma once

#include <QEvent>

class QObject;

// The messages the tick engine posts to the display window and the run control bar. The event
// type of each is its message number.
enum TChronoMessageId : int
{
    WM_CHRONO_FINISHED = 0x5401,   // to the run bar: the run has ended
    WM_CHRONO_BEEP = 0x5410,       // to the run bar: play the intermediate beep
    WM_CHRONO_FINALSOUND = 0x5411, // to the run bar: play the final sound
    WM_CHRONO_WARNING = 0x5412,    // to the run bar: play the warning cue (once a run)
    WM_CHRONO_BARPHASE = 0x5413,   // to the run bar: WParam the run's new TRunPhase
    WM_CHRONO_DIGIT = 0x5421,      // to the display: WParam digit index 0..5, LParam its value
    WM_CHRONO_PROGRESS = 0x5422,   // to the display: WParam seconds since the start of the run
    WM_CHRONO_TOTAL = 0x5423,      // to the display: WParam the run's new total, in seconds
    WM_CHRONO_PHASE = 0x5424,      // to the display: WParam the run's new TRunPhase
};

// A posted window message: its number and its two parameters.
class TChronoMessage : public QEvent
{
public:
    TChronoMessage(int message, quintptr wParam, qintptr lParam);

    int Message() const { return static_cast<int>(type()); }
    quintptr WParam() const { return FWParam; }
    qintptr LParam() const { return FLParam; }

private:
    quintptr FWParam;
    qintptr FLParam;
};

// Queues the message for receiver's thread; safe from any thread. Messages posted from one
// thread are delivered in the order of posting, across receivers.
void PostChronoMessage(QObject* receiver, int message, quintptr wParam = 0, qintptr lParam = 0);

// Drops the engine messages still queued for receiver: those of an engine destroyed since, which
// would otherwise reach a window already showing a new run.
void DiscardChronoMessages(QObject* receiver);

// ThreadSanitizer does not see the lock inside Qt's posted-event queue (Qt is not built for it),
// so it takes a message read by its receiver for a race with its construction on the posting
// thread. PostChronoMessage marks the hand-over on the posting side; a receiver that runs under
// ThreadSanitizer calls this first to mark its side. Nothing in other builds.
void AcceptChronoMessage(const QEvent* event);
