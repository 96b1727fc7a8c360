#pragma once

#include "uRunSettings.h"

#include <QEvent>
#include <variant>

class QObject;

// The messages the tick engine posts to the display window and the run control bar, in the
// order a batch posts them (see TChronoBatch). The event type of each is its number.
enum TChronoMessageId : int
{
    WM_CHRONO_FINISHED = 0x5401,   // to the run bar: the run has ended
    WM_CHRONO_BEEP = 0x5410,       // to the run bar: play the intermediate beep
    WM_CHRONO_FINALSOUND = 0x5411, // to the run bar: play the final sound
    WM_CHRONO_WARNING = 0x5412,    // to the run bar: play the warning cue (once a run)
    WM_CHRONO_BARPHASE = 0x5413,   // to the run bar: the run's new phase (TPhaseReached)
    WM_CHRONO_DIGIT = 0x5421,      // to the display: one digit's new value (TDigitShown)
    WM_CHRONO_PROGRESS = 0x5422,   // to the display: the seconds run (TProgress)
    WM_CHRONO_TOTAL = 0x5423,      // to the display: the run's new total (TTotalMoved)
    WM_CHRONO_PHASE = 0x5424,      // to the display: the run's new phase (TPhaseReached)
};

// One digit of the six the display shows: Index 0 is the hours' tens, 5 the seconds' units.
struct TDigitShown
{
    quint8 Index = 0;
    quint8 Value = 0;

    bool operator==(const TDigitShown&) const = default;
};

// The seconds run since the start of the run.
struct TProgress
{
    quint32 Elapsed = 0;

    bool operator==(const TProgress&) const = default;
};

// The run's total, in seconds, after a move.
struct TTotalMoved
{
    quint32 Total = 0;

    bool operator==(const TTotalMoved&) const = default;
};

// The phase the run has entered.
struct TPhaseReached
{
    TRunPhase Phase = TRunPhase::Normal;

    bool operator==(const TPhaseReached&) const = default;
};

// What a message carries: nothing for the cues and the end, otherwise the payload its number
// names.
using TChronoPayload =
    std::variant<std::monostate, TDigitShown, TProgress, TTotalMoved, TPhaseReached>;

// A posted engine message, delivered to its receiver's customEvent.
class TChronoMessage : public QEvent
{
public:
    explicit TChronoMessage(TChronoMessageId id, TChronoPayload payload = {});

    TChronoMessageId Id() const { return static_cast<TChronoMessageId>(type()); }
    const TChronoPayload& Payload() const { return FPayload; }
    // The payload when it is a T; null otherwise.
    template <class T> const T* Get() const { return std::get_if<T>(&FPayload); }

private:
    TChronoPayload FPayload;
};

// Queues the message for receiver's thread; safe from any thread. Messages posted from one
// thread are delivered in the order of posting, across receivers.
void PostChronoMessage(QObject* receiver, TChronoMessageId id, TChronoPayload payload = {});

// The engine message an event is, or null for any other event: what a receiver's customEvent
// asks first. Under ThreadSanitizer it also marks the hand-over from the posting thread, which
// that tool cannot see inside Qt's posted-event queue (Qt is not built for it).
const TChronoMessage* ChronoMessageOf(const QEvent* event);

// Drops the engine messages still queued for receiver: those of an engine destroyed since, which
// would otherwise reach a window already showing a new run.
void DiscardChronoMessages(QObject* receiver);
