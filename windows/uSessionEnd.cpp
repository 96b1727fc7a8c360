#include "uSessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> CaughtSignals{SIGTERM, SIGHUP, SIGINT};

// The write end of the socket pair, for the handler; -1 when no object catches the signals.
volatile sig_atomic_t GSignalFd = -1;
std::array<struct sigaction, CaughtSignals.size()> GOldActions{};

extern "C" void OnSignal(int signal)
{
    // Only async-signal-safe calls here; errno is the interrupted code's.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (GSignalFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(GSignalFd, &byte, 1);
    }
    errno = savedErrno;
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
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FPair.data()) != 0) {
        FPair = {-1, -1};
        return;
    }
    GSignalFd = FPair[0];
    FNotifier = new QSocketNotifier(FPair[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::ReadSignals);
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
        struct sigaction action
        {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(CaughtSignals[i], &action, &GOldActions[i]);
    }
}

TSessionEnd::~TSessionEnd()
{
    if (FNotifier != nullptr) {
        for (std::size_t i = 0; i < CaughtSignals.size(); ++i)
            ::sigaction(CaughtSignals[i], &GOldActions[i], nullptr);
        GSignalFd = -1;
    }
    for (const int fd : FPair) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool TSessionEnd::Catching() const
{
    return FNotifier != nullptr;
}

void TSessionEnd::ReadSignals()
{
    unsigned char received[16];
    ssize_t count = 0;
    while ((count = ::read(FPair[1], received, sizeof received)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (FEnding)
                continue;
            FEnding = true;
            emit EndRequested(received[i]);
        }
    }
}
