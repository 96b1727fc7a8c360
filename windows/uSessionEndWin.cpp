// The session's end on Windows: the session manager's request to keep what is to be kept
// (WM_QUERYENDSESSION, through Qt), and the events of a console the program was started from,
// which the system delivers on a thread of its own.
#include "uSessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <windows.h>

namespace {

// The system ends the process once the handler of a closing console returns, or some 5 s after
// the event: the handler waits for the program to have ended its run (the settings written),
// but not beyond that.
constexpr std::chrono::milliseconds CloseWait{4500};

std::mutex GMutex;
std::condition_variable GEndedChanged;
TSessionEnd* GReceiver = nullptr; // the object the events go to; under GMutex
bool GEnding = false;             // an end was asked already; under GMutex
bool GEnded = false;              // the object is gone: the program has ended its run

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        signal = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        signal = SIGTERM;
        break;
    default:
        return FALSE;
    }
    std::unique_lock lock(GMutex);
    if (GReceiver == nullptr)
        return FALSE;
    if (!GEnding) {
        GEnding = true;
        // Queued to the interface thread; dropped there if the object is destroyed first.
        TSessionEnd* receiver = GReceiver;
        QMetaObject::invokeMethod(
            receiver, [receiver, signal] { emit receiver->EndRequested(signal); },
            Qt::QueuedConnection);
    }
    if (signal == SIGTERM)
        GEndedChanged.wait_for(lock, CloseWait, [] { return GEnded; });
    return TRUE;
}

} // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Called while the session manager waits: what is to be kept is written there and then,
        // and nothing is asked (the teacher is logging out).
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit SaveRequested(); }, Qt::DirectConnection);
    }
    {
        const std::lock_guard lock(GMutex);
        GReceiver = this;
        GEnding = false;
        GEnded = false;
    }
    FCatching = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

bool TSessionEnd::Catching() const
{
    return FCatching;
}

TSessionEnd::~TSessionEnd()
{
    {
        const std::lock_guard lock(GMutex);
        GReceiver = nullptr;
        GEnded = true;
    }
    GEndedChanged.notify_all();
    if (FCatching)
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}
