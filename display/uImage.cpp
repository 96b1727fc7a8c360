/*
 * Paints a widget from a cached picture. Each paint finds the real target's pixel ratio and copies
 * the exposed parts; the owner's function runs only when the cache no longer fits, and a new
 * drawing empties the cache first.
 */
#include "uImage.h"

#include "uDisplayPalette.h"
#include "uPixelRatio.h"

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* owner) : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetDrawing(TDrawing drawing)
{
    FDrawing = std::move(drawing);
    FPicture = QImage();
    update();
}

const QImage& TImage::Picture(qreal pixelRatio)
{
    // Rounded outwards: 101 x 50 at ratio 1.5 needs 152 x 75.
    const QSize pixels = DeviceRect(QRect(QPoint(0, 0), size()), pixelRatio).size();
    if (FPicture.size() != pixels || FPicture.devicePixelRatio() != pixelRatio) {
        FPicture = QImage(pixels, QImage::Format_RGB32);
        FPicture.fill(QColor(DisplayPalette::PictureBlank));
        if (FDrawing)
            FDrawing(FPicture, pixelRatio);
        // Set last, so that FDrawing paints in unscaled device pixels.
        FPicture.setDevicePixelRatio(pixelRatio);
    }
    return FPicture;
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = TargetPixelRatio(painter);
    const QImage& picture = Picture(ratio);
    for (const QRect& part : event->region()) {
        painter.setClipRect(part); // a plain rectangle keeps Qt's fast copy
        painter.drawImage(part, picture, DeviceRect(part, ratio));
    }
}
