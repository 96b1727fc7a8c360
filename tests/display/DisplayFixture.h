#pragma once

#include "uRunSettings.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QTest>
#include <memory>

// The run a display is built for unless a test says otherwise: counting up to 5 minutes, as
// fresh settings have it.
inline TRunSettings DisplayRun(TCountDirection direction = TCountDirection::Up, quint32 total = 300)
{
    return {direction, total, 30, false};
}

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
