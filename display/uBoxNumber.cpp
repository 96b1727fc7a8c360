#include "uBoxNumber.h"

#include "uDisplayPalette.h"
#include "uPixelRatio.h"
#include "uScreenSizes.h"
#include "uVarduleError.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QSize BoxSize(int unit)
{
    return {DigitBoxWidthUnits * unit, DigitBoxHeightUnits * unit};
}
} // namespace

TBoxNumber::TBoxNumber(QWidget* owner, int unit)
    : QWidget(owner), FUnit(std::max(unit, 1)),
      FSegment(std::make_unique<TSegment>(FUnit, 1, FLitColour))
{
    setFixedSize(BoxSize(FUnit));
    // Every pixel of the box is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TBoxNumber::~TBoxNumber() = default;

void TBoxNumber::SetCurrentNumber(quint8 value)
{
    if (value == FCurrentNumber)
        return;
    if (value > 9)
        throw EVarduleError(
            u"Attention TBoxNumber.CurrentNumber est un nombre [0..9] et non un chiffre."_s);
    // Only the segments that light up or go out are drawn again.
    const quint8 changed = SegmentMasks[FCurrentNumber] ^ SegmentMasks[value];
    FCurrentNumber = value;
    // Hidden segments leave the box as it is: the new digit shows when they come back.
    if (!FSegmentsShown)
        return;
    QRegion stale;
    for (int bit = 0; bit < int(SegmentPlaces.size()); ++bit) {
        if ((changed & (1u << bit)) != 0)
            stale += SegmentRect(bit);
    }
    repaint(stale);
}

void TBoxNumber::SetLitColour(QRgb colour)
{
    if (colour == FLitColour)
        return;
    FLitColour = colour;
    // A few times a run at most: the two segment pictures are drawn again in the new colour.
    FSegment = std::make_unique<TSegment>(FUnit, FSegment->PixelRatio(), FLitColour);
    repaint();
}

void TBoxNumber::SetSegmentsShown(bool shown)
{
    if (shown == FSegmentsShown)
        return;
    FSegmentsShown = shown;
    repaint();
}

void TBoxNumber::SetUnit(int unit)
{
    unit = std::max(unit, 1);
    if (unit == FUnit)
        return;
    FUnit = unit;
    FSegment = std::make_unique<TSegment>(FUnit, FSegment->PixelRatio(), FLitColour);
    setFixedSize(BoxSize(FUnit));
    update();
}

QRect TBoxNumber::SegmentRect(int segment) const
{
    const TSegmentPlace& place = SegmentPlaces.at(size_t(segment));
    return QRect(QPoint(place.X * FUnit, place.Y * FUnit), SegmentSize(place.Kind, FUnit));
}

void TBoxNumber::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal ratio = TargetPixelRatio(painter);
    if (FSegment->PixelRatio() != ratio)
        FSegment = std::make_unique<TSegment>(FUnit, ratio, FLitColour);

    // The box shows its ground where it is drawn; the lit segments that reach into that part go on
    // top, in the order of their bits, as a whole paint would draw them. Each rectangle of the part
    // is drawn under a clip of its own: a plain rectangle keeps Qt's fast copies.
    const quint8 mask = FSegmentsShown ? SegmentMasks[FCurrentNumber] : 0;
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        painter.fillRect(part, QColor(DisplayPalette::DigitGround));
        for (int bit = 0; bit < int(SegmentPlaces.size()); ++bit) {
            const QRect place = SegmentRect(bit);
            if ((mask & (1u << bit)) != 0 && place.intersects(part))
                painter.drawImage(place.topLeft(),
                                  FSegment->SegmentBitmap(SegmentPlaces[size_t(bit)].Kind));
        }
    }
}
