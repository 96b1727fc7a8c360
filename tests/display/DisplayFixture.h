#pragma once

#include "uRunSettings.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <memory>

// The run a display is built for unless a test says otherwise: counting up to 5 minutes, as
// fresh settings have it.
inline TRunSettings DisplayRun(TCountDirection direction = TCountDirection::Up, quint32 total = 300)
{
    return {direction, total, 30, false};
}

// Counts the paint events a widget receives, and what they cover.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QObject* watched) { watched->installEventFilter(this); }
    int Count = 0;
    QRegion Painted;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Count;
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// What the window system was given for a shown widget: its part of its window's backing store,
// as drawn so far, bit by bit (on the offscreen platform, the backing store itself).
inline QImage OnScreen(QWidget& widget)
{
    QWidget* window = widget.window();
    const QPoint corner = widget.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), corner.x(), corner.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The widget drawn whole, from scratch.
inline QImage DrawnWhole(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The widget rendered into a picture of device pixel ratio `ratio`, as on a scaled screen.
inline QImage RenderedAt(QWidget& widget, qreal ratio)
{
    QImage picture(widget.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::magenta);
    widget.render(&picture);
    return picture;
}

// The colours of a part of a picture.
inline QSet<QRgb> ColoursIn(const QImage& picture, const QRect& part)
{
    QSet<QRgb> colours;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            colours.insert(picture.pixel(x, y) | 0xFF000000u);
    }
    return colours;
}

inline QRgb PixelAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}
