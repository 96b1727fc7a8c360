#include "uSegment.h"

#include "uDisplayPalette.h"

#include <QPainter>

QPolygon ScaledShape(TSegmentKind kind, int unit, qreal pixelRatio)
{
    const qreal scale = unit * pixelRatio;
    const TSegmentShape& shape = kind == TSegmentKind::Horizontal ? HorizontalShape : VerticalShape;
    QPolygon polygon;
    polygon.reserve(int(shape.size()));
    for (const TShapePoint& point : shape)
        polygon << QPoint(qRound(point.X * scale), qRound(point.Y * scale));
    return polygon;
}

QSize SegmentSize(TSegmentKind kind, int unit)
{
    const QSize horizontal(SegmentLengthUnits * unit, SegmentThicknessUnits * unit);
    return kind == TSegmentKind::Horizontal ? horizontal : horizontal.transposed();
}

TSegment::TSegment(int unit, qreal pixelRatio, QRgb lit)
    : FUnit(unit), FPixelRatio(pixelRatio), FLit(lit),
      FHorizontal(Render(TSegmentKind::Horizontal, unit, pixelRatio, lit)),
      FVertical(Render(TSegmentKind::Vertical, unit, pixelRatio, lit))
{}

const QImage& TSegment::SegmentBitmap(TSegmentKind kind) const
{
    return kind == TSegmentKind::Horizontal ? FHorizontal : FVertical;
}

QImage TSegment::Render(TSegmentKind kind, int unit, qreal pixelRatio, QRgb lit)
{
    // Drawn in device pixels; the ratio is set once the picture is done.
    const QSize size = SegmentSize(kind, unit);
    QImage picture(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio),
                   QImage::Format_RGB32);
    picture.fill(QColor(DisplayPalette::SegmentKey));
    {
        // Aliased on purpose: only key, rim and segment colours, so the key comes off cleanly.
        // The rim on the last row or column falls outside the picture and is clipped.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(DisplayPalette::SegmentRim), 1));
        painter.setBrush(QColor(lit));
        painter.drawPolygon(ScaledShape(kind, unit, pixelRatio));
    }

    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb key = DisplayPalette::SegmentKey;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    keyed.setDevicePixelRatio(pixelRatio);
    return keyed;
}
