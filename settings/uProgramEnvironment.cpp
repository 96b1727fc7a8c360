#include "uProgramEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

TProgramEnvironment TProgramEnvironment::Current()
{
    TProgramEnvironment env;
    env.ProgramFilePath = QCoreApplication::applicationFilePath();
    env.VersionResource = &VarduleVersionResource();
    env.OSVersion = TOSVersion::Current();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        env.PrimaryScreenWidth = screen->geometry().width();
    return env;
}

QString TApplicationInfo::BaseName() const
{
    const QString name = QFileInfo(ExeName).fileName();
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString TApplicationInfo::Title() const
{
    const QString base = BaseName();
    return base.left(1) + base.mid(1).toLower();
}
