#pragma once

#include <QByteArray>
#include <QFile>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

using namespace Qt::StringLiterals;

// One screen of the offscreen platform: its name and its area on the desktop.
struct TOffscreenScreen
{
    QString Name;
    QRect Area;
};

// Makes the offscreen platform offer these screens to the application created next; the platform
// adds them in the order of their names, and the first added is the primary one: a layout file in
// `folder`, named by QT_QPA_PLATFORM. False when the file cannot be written.
inline bool UseOffscreenScreens(const QTemporaryDir& folder,
                                const QVector<TOffscreenScreen>& screens)
{
    QFile layout(folder.filePath(u"screens.json"_s));
    if (!layout.open(QIODevice::WriteOnly))
        return false;
    QByteArray entries;
    for (const TOffscreenScreen& screen : screens) {
        if (!entries.isEmpty())
            entries += ", ";
        entries += u"{\"name\": \"%1\", \"x\": %2, \"y\": %3, \"width\": %4, \"height\": %5, "
                   "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}"_s.arg(screen.Name)
                       .arg(screen.Area.x())
                       .arg(screen.Area.y())
                       .arg(screen.Area.width())
                       .arg(screen.Area.height())
                       .toUtf8();
    }
    layout.write("{\"screens\": [" + entries + "]}");
    layout.close();
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=" + layout.fileName().toLocal8Bit()));
    return true;
}
