#pragma once

#include "uConfigAbstract.h"
#include "uWindowSetting.h"

#include <QList>
#include <QRect>

class QWidget;

// A window's placement kept in the settings, under the name `kind` gives it (see
// WindowSettingName): read from the window on a save, applied to it on a load. A missing window
// is refused.
void SaveWindowSetting(TConfigAbstract& config, TWindowKind kind, QWidget* window,
                       qint32 number = 0);
void LoadWindowSetting(TConfigAbstract& config, TWindowKind kind, QWidget* window,
                       qint32 number = 0);

// The usable areas of the connected screens, where a window may be put back.
QList<QRect> ScreenAreas();

// Whether the platform reports where a window really is. Wayland's does not: a compositor places
// the windows and tells no client where, so the place Qt reads back is not the one on screen.
bool PlatformReportsWindowPlaces();
