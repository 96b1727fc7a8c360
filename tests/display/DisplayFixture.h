#pragma once

#include "TempConfig.h"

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
        Config->UserScreenSize = quint8(userScreenSize);
    }

private:
    TempConfig FConfig;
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
