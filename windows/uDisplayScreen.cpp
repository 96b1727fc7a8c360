#include "uDisplayScreen.h"

#include "uWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

QString ScreenChoiceText(const QString& name, QSize size)
{
    return u"%1 — %2 × %3"_s.arg(name).arg(size.width()).arg(size.height());
}

QScreen* DisplayScreenOf(const QString& name, const QWidget* mainWindow)
{
    if (!name.isEmpty()) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            if (screen->name() == name)
                return screen;
        }
    }
    if (mainWindow != nullptr && mainWindow->screen() != nullptr)
        return mainWindow->screen();
    return QGuiApplication::primaryScreen();
}

TScreenSize DisplaySizeOn(int userScreenSize, const QRect& screen, int barHeight)
{
    // A fixed size wider than the screen would reach onto the next screen, where a window
    // manager shifts it to straddle both: it is laid out at the screen's width instead.
    if (userScreenSize == FullWidthScreenSize ||
        ScreenSizeAt(userScreenSize).Width > screen.width())
        return FullWidthSize(screen.width(), screen.height() - barHeight);
    return ScreenSizeAt(userScreenSize);
}

QRect DisplayAreaOf(const QScreen* screen)
{
    if (screen == nullptr)
        return {};
    // The usable area: below a top panel, beside a side one. A platform that reports none (or an
    // empty one) leaves the whole screen.
    const QRect usable = screen->availableGeometry();
    return usable.isEmpty() ? screen->geometry() : usable;
}

QPoint BarPlaceUnder(const QRect& displayFrame)
{
    return {displayFrame.left(), displayFrame.bottom() + 1};
}

void BringOnScreen(QWidget* window)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (window == nullptr || primary == nullptr)
        return;
    const QRect frame = window->frameGeometry();
    if (TitleBarOnScreen(frame.left(), frame.top(), frame.width(), ScreenAreas()))
        return;
    QRect placed(QPoint(), frame.size());
    placed.moveCenter(primary->availableGeometry().center());
    window->move(placed.topLeft());
}

TDisplayScreen::TDisplayScreen(const QString& chosen, const QWidget* mainWindow, QObject* owner)
    : QObject(owner), FChosen(chosen), FMainWindow(mainWindow)
{
    Take(DisplayScreenOf(FChosen, FMainWindow));
}

void TDisplayScreen::Follow()
{
    if (FFollowing)
        return;
    FFollowing = true;
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        Watch(added);
        CheckLater();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &TDisplayScreen::CheckLater);
    for (QScreen* screen : QGuiApplication::screens())
        Watch(screen);
}

void TDisplayScreen::Watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &TDisplayScreen::CheckLater);
    connect(screen, &QScreen::availableGeometryChanged, this, &TDisplayScreen::CheckLater);
}

void TDisplayScreen::CheckLater()
{
    // A screen that goes is still in Qt's list while it is being removed, and the primary screen
    // changes after: the new place is worked out once the event loop has them all settled.
    QMetaObject::invokeMethod(this, &TDisplayScreen::Check, Qt::QueuedConnection);
}

void TDisplayScreen::Check()
{
    QScreen* screen = DisplayScreenOf(FChosen, FMainWindow);
    if (screen == nullptr)
        return;
    if (screen->name() == FName && DisplayAreaOf(screen) == FArea) {
        // The same place, though perhaps a new object for it (a screen plugged out and in).
        FScreen = screen;
        return;
    }
    Take(screen);
    emit Moved(screen);
}

void TDisplayScreen::Take(QScreen* screen)
{
    FScreen = screen;
    FName = screen != nullptr ? screen->name() : QString();
    FArea = DisplayAreaOf(screen);
}
