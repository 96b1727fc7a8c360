#include "uDisplayScreen.h"

#include "uWindowSetting.h"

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
