#pragma once

#include "uDisplayPalette.h"
#include "uScreenSizes.h"

#include <QImage>
#include <QPolygon>
#include <QSize>
#include <array>

// The two shapes a seven-segment figure is made of.
enum class TSegmentKind
{
    Horizontal = 0,
    Vertical = 1,
};

// One corner of a segment's outline, in grid units.
struct TShapePoint
{
    qint8 X;
    qint8 Y;
};

using TSegmentShape = std::array<TShapePoint, 6>;

// A segment runs the width of its digit box and is two units thick.
inline constexpr int SegmentLengthUnits = DigitBoxWidthUnits;
inline constexpr int SegmentThicknessUnits = 2;

// Elongated hexagons with pointed ends: 8 x 2 units and 2 x 8 units.
inline constexpr TSegmentShape HorizontalShape{{{1, 1}, {2, 0}, {6, 0}, {7, 1}, {6, 2}, {2, 2}}};
inline constexpr TSegmentShape VerticalShape{{{1, 0}, {2, 1}, {2, 6}, {1, 7}, {0, 6}, {0, 1}}};

// The outline of a segment in pixels for a grid unit of `unit` pixels (scaled by pixelRatio for
// device pixels).
QPolygon ScaledShape(TSegmentKind kind, int unit, qreal pixelRatio = 1);
// The picture size of a segment, in pixels: 8u x 2u or 2u x 8u.
QSize SegmentSize(TSegmentKind kind, int unit);

// Rasterises the two segment shapes once for one grid unit, one device pixel ratio and one lit
// colour; a digit then only copies them. At a ratio above 1 the shapes are drawn at the screen's
// own pixels, with a rim one device pixel wide, so nothing is scaled when they are copied.
class TSegment
{
public:
    explicit TSegment(int unit, qreal pixelRatio = 1, QRgb lit = DisplayPalette::SegmentLit);

    // The picture of one kind of segment, in device pixels with its pixel ratio set; its keyed
    // ground made transparent. Owned here.
    const QImage& SegmentBitmap(TSegmentKind kind) const;
    int Unit() const { return FUnit; }
    qreal PixelRatio() const { return FPixelRatio; }
    QRgb Lit() const { return FLit; }

private:
    static QImage Render(TSegmentKind kind, int unit, qreal pixelRatio, QRgb lit);

    int FUnit;
    qreal FPixelRatio;
    QRgb FLit;
    QImage FHorizontal;
    QImage FVertical;
};
