#include "uStripFollower.h"

#include "uDesktopX11.h"
#include "uDisplayScreen.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// The moves a window manager makes while it frames and places a window come within a few
// milliseconds of each other: the bar follows the last.
constexpr int SettleMs = 20;
// A window that closes makes the window manager change the active window once or twice in a
// row (to none, then maybe to another): the keys come back after the last of them.
constexpr int FocusSettleMs = 50;
// A window manager that lets a request for the focus go unanswered is asked once more, after
// this long; then the bar waits for the next change.
constexpr int FocusRetryMs = 250;
constexpr int MaxFocusRequests = 2;
} // namespace

TStripFollower::TStripFollower(QWidget* display, QWidget* bar)
    : QObject(bar), FDisplay(display), FBar(bar)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TStripFollower::Follow);
    display->installEventFilter(this);
    bar->installEventFilter(this);
}

void TStripFollower::Follow()
{
    if (FDisplay == nullptr || FBar == nullptr || !FDisplay->isVisible())
        return;
    const QPoint place = BarPlaceUnder(FDisplay->frameGeometry());
    // pos() of a window is its frame's corner, as move() takes it.
    if (FBar->pos() != place)
        FBar->move(place);
}

bool TStripFollower::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        // The strip moved, or the bar was framed (its frame known only now): the bar follows.
        if (watched == FDisplay || (watched == FBar && event->type() != QEvent::Move))
            FSettle.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TKeysBack::TKeysBack(QWidget* bar, QWidget* display) : QObject(bar), FBar(bar), FDisplay(display)
{
    FSettle.setSingleShot(true);
    connect(&FSettle, &QTimer::timeout, this, &TKeysBack::Check);
    if (!X11DesktopReachable())
        return;
    const auto changed = [this] {
        FRequests = 0;
        FSettle.start(FocusSettleMs);
    };
    connect(new TX11ActiveWindowWatch(this), &TX11ActiveWindowWatch::Changed, this, changed);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, changed);
}

void TKeysBack::Check()
{
    // Vardule's own windows have the focus, or a box of its own waits for an answer.
    // (The bar itself runs modal.)
    const QWidget* modal = QApplication::activeModalWidget();
    if (FBar == nullptr || !FBar->isVisible() || QApplication::activeWindow() != nullptr ||
        (modal != nullptr && modal != FBar))
        return;
    const std::optional<quint64> active = X11ActiveWindow();
    if (!active)
        return;
    if (*active == 0 ||
        (FDisplay != nullptr && FDisplay->isVisible() && *active == quint64(FDisplay->winId()))) {
        // As the teacher would by picking the bar in the task list: a plain request from the
        // program is refused by window managers that prevent focus stealing (xfwm4).
        X11ActivateAsTaskList(quint64(FBar->winId()));
        if (++FRequests < MaxFocusRequests)
            FSettle.start(FocusRetryMs);
    }
}
