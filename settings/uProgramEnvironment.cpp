/*
 * Takes a snapshot of the running program and its machine, and derives the application's names
 * from its program file.
 */
#include "uProgramEnvironment.h"

#include "uProgramName.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

TProgramEnvironment TProgramEnvironment::Current()
{
    TProgramEnvironment env;
    env.ProgramFilePath = QCoreApplication::applicationFilePath();
    env.VersionResource = &VarduleVersionResource();
    env.OSVersion = TOSVersion::Current();
    // primaryScreen is null when there is no screen; the width then keeps its default of 0.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        env.PrimaryScreenWidth = screen->geometry().width();
    return env;
}

QString TApplicationInfo::BaseName() const
{
    return ProgramBaseName(ExeName);
}

QString TApplicationInfo::Title() const
{
    return ApplicationTitle(ExeName);
}
