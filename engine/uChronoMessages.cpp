#include "uChronoMessages.h"

#include <QCoreApplication>

TChronoMessage::TChronoMessage(int message, quintptr wParam, qintptr lParam)
    : QEvent(static_cast<QEvent::Type>(message)), FWParam(wParam), FLParam(lParam)
{}

void PostChronoMessage(QObject* receiver, int message, quintptr wParam, qintptr lParam)
{
    if (receiver == nullptr)
        return;
    QCoreApplication::postEvent(receiver, new TChronoMessage(message, wParam, lParam));
}
