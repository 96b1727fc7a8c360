#pragma once

#include "uConfig.h"
#include "uProgramEnvironment.h"
#include "uVersionData.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A real Config over a settings file in a fresh temporary folder, for the life of the fixture.
class TConfigFixture
{
public:
    explicit TConfigFixture(int userScreenSize = 0)
    {
        using namespace Qt::StringLiterals;
        QVERIFY(FDir.isValid());
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
        TProgramEnvironment env;
        env.ProgramFilePath = FDir.filePath(u"Vardule"_s);
        env.VersionResource = &VarduleVersionResource();
        env.PrimaryScreenWidth = 1024;
        FInstance = std::make_unique<TConfigInstance>(env);
        Config->UserScreenSize = quint8(userScreenSize);
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TConfigInstance> FInstance;
};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QObject* watched) { watched->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

inline QRgb PixelAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}
