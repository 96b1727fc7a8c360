/*
 * Carries engine messages through Qt's event queue: posting wraps a number and payload in an
 * event, the receiver recovers them by event type, and discarding removes those still queued.
 */
#include "uChronoMessages.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {
// Recognition and discarding both go by this list: a number left out would be ignored on arrival
// and survive a discard.
constexpr std::array ChronoMessageIds{WM_CHRONO_FINISHED, WM_CHRONO_BEEP,     WM_CHRONO_FINALSOUND,
                                      WM_CHRONO_WARNING,  WM_CHRONO_BARPHASE, WM_CHRONO_DIGIT,
                                      WM_CHRONO_PROGRESS, WM_CHRONO_TOTAL,    WM_CHRONO_PHASE};
} // namespace

// The number doubles as the event type: 0x5401 is 21505, inside Qt's user range of 1000 to 65535.
TChronoMessage::TChronoMessage(TChronoMessageId id, TChronoPayload payload)
    : QEvent(static_cast<QEvent::Type>(id)), FPayload(payload)
{}

void PostChronoMessage(QObject* receiver, TChronoMessageId id, TChronoPayload payload)
{
    if (receiver == nullptr)
        return;
    auto* event = new TChronoMessage(id, payload);
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
    // The queue owns the event from here and deletes it, so it must not be touched afterwards.
    QCoreApplication::postEvent(receiver, event);
}

const TChronoMessage* ChronoMessageOf(const QEvent* event)
{
    // The mark comes before the event is read at all; on an event no engine posted it is none.
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<QEvent*>(event));
#endif
    const auto type = static_cast<int>(event->type());
    // The cast below rests on this number alone, so no other event class may use one of these
    // types.
    if (std::find(ChronoMessageIds.begin(), ChronoMessageIds.end(), type) == ChronoMessageIds.end())
        return nullptr;
    return static_cast<const TChronoMessage*>(event);
}

void DiscardChronoMessages(QObject* receiver)
{
    // Removed type by type, so the receiver's other queued events stay.
    for (const int message : ChronoMessageIds)
        QCoreApplication::removePostedEvents(receiver, message);
}
