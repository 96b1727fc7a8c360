#pragma once

#include <QRect>

class QPainter;

// The device pixel ratio of what a painter really draws onto: the window's backing store on a
// scaled screen, or the picture a widget is rendered into. The cached pictures of the display are
// made at this ratio, so that they are copied pixel for pixel and never scaled.
qreal TargetPixelRatio(const QPainter& painter);

// A rectangle in logical pixels, in the device pixels of a ratio: the smallest device rectangle
// that covers it.
QRect DeviceRect(const QRect& logical, qreal pixelRatio);
