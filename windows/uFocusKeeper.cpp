#include "uFocusKeeper.h"

#include "uDesktopX11.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// How long after the showing an activation is the window manager's doing, not the teacher's.
constexpr int KeepMs = 2000;

// Whether the X11 window `id` is one of Vardule's own top-level windows.
bool OwnWindow(quint64 id)
{
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [id](const QWidget* window) {
        return window->testAttribute(Qt::WA_WState_Created) && quint64(window->winId()) == id;
    });
}
} // namespace

TFocusKeeper::TFocusKeeper(QWidget* window) : QObject(window), FWindow(window)
{
    const std::optional<quint64> active = X11ActiveWindow();
    if (!active || *active == 0 || OwnWindow(*active)) {
        deleteLater();
        return;
    }
    FHadFocus = active;
    window->installEventFilter(this);
    QTimer::singleShot(KeepMs, this, &QObject::deleteLater);
}

bool TFocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow && event->type() == QEvent::WindowActivate && FHadFocus) {
        X11ActivateAsTaskList(*FHadFocus);
        FHadFocus.reset();
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
