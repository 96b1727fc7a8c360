/*
 * Decides whether Qt depends on X11 alone, and holds an X connection open across Qt's start. Reach
 * opens it or returns the text of the failure; Release, also run by the destructor, closes it and
 * clears the pointer, so a second call does nothing.
 */
#include "uDisplayAtStart.h"

#include <QElapsedTimer>
#include <QThread>

#ifdef VARDULE_HAVE_X11
#include <X11/Xlib.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// How often a display that refuses is tried again.
constexpr int RetryMs = 100;
} // namespace

bool OnlyXcb(const QByteArray& qpaPlatform, bool platformArgument)
{
    if (platformArgument)
        return false;
    const QByteArray platform = qpaPlatform.trimmed();
    return platform.isEmpty() || platform == "xcb";
}

TDisplayAtStart::~TDisplayAtStart()
{
    Release();
}

std::optional<QString> TDisplayAtStart::Reach(int waitMs)
{
#ifdef VARDULE_HAVE_X11
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return u"Vardule : aucun écran où s'afficher (DISPLAY n'est pas défini)."_s;
    QElapsedTimer waited;
    waited.start();
    // The time is looked at only after a refusal, so even a wait of 0 makes one attempt.
    while ((FConnection = XOpenDisplay(name.constData())) == nullptr) {
        if (waited.elapsed() >= waitMs)
            return u"Vardule : l'écran %1 ne répond pas."_s.arg(QString::fromLocal8Bit(name));
        QThread::msleep(RetryMs);
    }
#else
    Q_UNUSED(waitMs)
#endif
    return std::nullopt;
}

void TDisplayAtStart::Release()
{
#ifdef VARDULE_HAVE_X11
    if (FConnection != nullptr)
        XCloseDisplay(FConnection);
#endif
    FConnection = nullptr;
}
