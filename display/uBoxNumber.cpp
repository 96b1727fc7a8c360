#include "uBoxNumber.h"

#include "uConfig.h"
#include "uVarduleError.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int FallbackRow = 1;
}

int ScreenSizeRow(int userScreenSize)
{
    if (userScreenSize < 0 || userScreenSize >= int(DigitUnits.size()))
        return FallbackRow;
    return userScreenSize;
}

int DigitUnitOf(int userScreenSize)
{
    return DigitUnits[size_t(ScreenSizeRow(userScreenSize))];
}

QRect SegmentRect(int segment, int unit)
{
    const TSegmentPlace& place = SegmentPlaces.at(size_t(segment));
    return QRect(QPoint(place.X * unit, place.Y * unit), SegmentSize(place.Kind, unit));
}

TBoxNumber::TBoxNumber(QWidget* owner)
    : QWidget(owner), FSegment(std::make_unique<TSegment>(DigitUnitOf(Config->UserScreenSize)))
{
    const int unit = FSegment->Unit();
    setFixedSize(8 * unit, 16 * unit);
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
