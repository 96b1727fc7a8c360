#include "uPixelRatio.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

qreal TargetPixelRatio(const QPainter& painter)
{
    // The engine's device is the real target; the painter's own device is the widget even when
    // its painting is redirected into another picture.
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine != nullptr ? engine->paintDevice() : painter.device();
    if (device == nullptr)
        return 1;
    const qreal ratio = device->devicePixelRatioF();
    return ratio > 0 ? ratio : 1;
}

QRect DeviceRect(const QRect& logical, qreal pixelRatio)
{
    if (pixelRatio == 1)
        return logical;
    const int left = int(std::floor(logical.left() * pixelRatio));
    const int top = int(std::floor(logical.top() * pixelRatio));
    const int right = int(std::ceil((logical.right() + 1) * pixelRatio));
    const int bottom = int(std::ceil((logical.bottom() + 1) * pixelRatio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
