#include "uBoxNumber.h"

#include "uScreenSizes.h"
#include "uVarduleError.h"

#include <QPainter>

using namespace Qt::StringLiterals;

int DigitUnitOf(int userScreenSize)
{
    return ScreenSizeAt(userScreenSize).DigitUnit;
}

TBoxNumber::TBoxNumber(QWidget* owner, int unit)
    : QWidget(owner), FSegment(std::make_unique<TSegment>(unit))
{
    setFixedSize(8 * FSegment->Unit(), 16 * FSegment->Unit());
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
    FCurrentNumber = value;
    repaint();
}

void TBoxNumber::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    Paint(painter);
}

void TBoxNumber::Paint(QPainter& painter) const
{
    painter.fillRect(rect(), Qt::black);
    const quint8 mask = SegmentMasks[FCurrentNumber];
    const int unit = FSegment->Unit();
    for (int bit = 0; bit < int(SegmentPlaces.size()); ++bit) {
        if ((mask & (1u << bit)) != 0) {
            const TSegmentPlace& place = SegmentPlaces[size_t(bit)];
            painter.drawImage(QPoint(place.X * unit, place.Y * unit),
                              FSegment->SegmentBitmap(place.Kind));
        }
    }
}
