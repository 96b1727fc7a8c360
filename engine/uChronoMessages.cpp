/*
 * Turns engine notifications into Qt events queued for the receiver's thread, with the message
 * number doubling as the event type, so that posting never runs the receiver's handler.
 */
#include "uChronoMessages.h"

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

TChronoMessage::TChronoMessage(int message, quintptr wParam, qintptr lParam)
    : QEvent(static_cast<QEvent::Type>(message)), FWParam(wParam), FLParam(lParam)
{}

void PostChronoMessage(QObject* receiver, int message, quintptr wParam, qintptr lParam)
{
    if (receiver == nullptr)
        return;
    auto* event = new TChronoMessage(message, wParam, lParam);
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
    // The queue owns the event from here on and may deliver and delete it at once, hence the
    // hand-over mark before this call.
    QCoreApplication::postEvent(receiver, event);
}

void DiscardChronoMessages(QObject* receiver)
{
    // Names every TChronoMessageId; one left out would survive the discard.
    for (const int message : {WM_CHRONO_FINISHED, WM_CHRONO_BEEP, WM_CHRONO_FINALSOUND,
                              WM_CHRONO_WARNING, WM_CHRONO_BARPHASE, WM_CHRONO_DIGIT,
                              WM_CHRONO_PROGRESS, WM_CHRONO_TOTAL, WM_CHRONO_PHASE})
        QCoreApplication::removePostedEvents(receiver, message);
}

void AcceptChronoMessage([[maybe_unused]] const QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<QEvent*>(event));
#endif
}
