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
    if (userScreenSize == FullWidthScreenSize)
        return FullWidthSize(screen.width(), screen.height() - barHeight);
    return ScreenSizeAt(userScreenSize);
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
