#include "uWindowPlacement.h"

#include "uVarduleError.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QWidget* TargetWindow(QWidget* window, const char* operation)
{
    if (window == nullptr)
        throw EVarduleError(
            u"uWindowPlacement.%1: Fenetre de destination à nil."_s.arg(QLatin1String(operation)));
    return window;
}

bool IsResizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

quint8 StateOf(const QWidget* window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return quint8(TWindowSettingRec::TState::Minimized);
    if (s & Qt::WindowMaximized)
        return quint8(TWindowSettingRec::TState::Maximized);
    return quint8(TWindowSettingRec::TState::Normal);
}

Qt::WindowStates ToWindowState(quint8 state)
{
    switch (TWindowSettingRec::TState(state)) {
    case TWindowSettingRec::TState::Minimized:
        return Qt::WindowMinimized;
    case TWindowSettingRec::TState::Maximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

} // namespace

void SaveWindowSetting(TConfigAbstract& config, TWindowKind kind, QWidget* window, qint32 number)
{
    QWidget* target = TargetWindow(window, "SaveWindowSetting");
    // Nothing is saved where the settings cannot be kept, nor a place the platform cannot
    // report truly over the one stored.
    if (config.SettingsNotKept() || !PlatformReportsWindowPlaces())
        return;
    TWindowSettingRec rec;
    rec.Name = WindowSettingName(kind, target->objectName(), number);
    rec.Top = target->y();
    rec.Left = target->x();
    if (IsResizable(target)) {
        rec.State = StateOf(target);
        if (rec.State == quint8(TWindowSettingRec::TState::Normal)) {
            rec.Height = target->height();
            rec.Width = target->width();
        }
    }
    config.WriteWindowSetting(rec);
}

void LoadWindowSetting(TConfigAbstract& config, TWindowKind kind, QWidget* window, qint32 number)
{
    QWidget* target = TargetWindow(window, "LoadWindowSetting");
    const std::optional<QByteArray> stored =
        config.ReadWindowSetting(WindowSettingName(kind, target->objectName(), number));
    if (!stored)
        return;
    const TWindowSettingRec rec = TWindowSettingRec::Decode(*stored);
    const bool restoreSize = IsResizable(target) &&
                             rec.State == quint8(TWindowSettingRec::TState::Normal) &&
                             rec.Width > 0 && rec.Height > 0;
    const int width = restoreSize ? rec.Width : target->frameGeometry().width();
    // A placement whose title bar would be out of reach (a projector unplugged, a window left
    // half above the screen, a coordinate far outside any screen) would leave the window where
    // the teacher cannot take it: the window then keeps the place it was built with.
    if (!TitleBarOnScreen(rec.Left, rec.Top, width, ScreenAreas()))
        return;
    target->move(rec.Left, rec.Top);
    target->setWindowState(ToWindowState(rec.State));
    if (restoreSize)
        target->resize(rec.Width, rec.Height);
}

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

bool PlatformReportsWindowPlaces()
{
    return !QGuiApplication::platformName().startsWith(u"wayland"_s);
}
