#pragma once

#include "uDisplayPalette.h"
#include "uSegment.h"

#include <QWidget>
#include <array>
#include <memory>

// Bit k lights segment k: top, upper right, lower right, bottom, lower left, upper left, middle.
inline constexpr std::array<quint8, 10> SegmentMasks{0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                     0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Where segment k sits in its box: its kind and its top-left corner in grid units.
struct TSegmentPlace
{
    TSegmentKind Kind;
    qint8 X;
    qint8 Y;
};

inline constexpr std::array<TSegmentPlace, 7> SegmentPlaces{{
    {TSegmentKind::Horizontal, 0, 0},  // top
    {TSegmentKind::Vertical, 6, 1},    // upper right
    {TSegmentKind::Vertical, 6, 8},    // lower right
    {TSegmentKind::Horizontal, 0, 14}, // bottom
    {TSegmentKind::Vertical, 0, 8},    // lower left
    {TSegmentKind::Vertical, 0, 1},    // upper left
    {TSegmentKind::Horizontal, 0, 7},  // middle
}};

// One decimal digit as a seven-segment figure on a box DigitBoxWidthUnits by DigitBoxHeightUnits
// (8u x 16u), in the display's digit colours.
// The grid unit, in pixels, is given when the box is built. A new digit redraws at once, and
// only the segments that differ from the old one; a new lit colour, or lit segments hidden or
// shown again, redraw the whole box at once.
class TBoxNumber : public QWidget
{
    Q_OBJECT

public:
    TBoxNumber(QWidget* owner, int unit);
    ~TBoxNumber() override;

    quint8 CurrentNumber() const { return FCurrentNumber; }
    // Shows a new digit and draws it at once; an unchanged value does nothing, a value above 9
    // raises EVarduleError and changes nothing.
    void SetCurrentNumber(quint8 value);

    // The colour of the lit segments (DisplayPalette::SegmentLit at first).
    QRgb LitColour() const { return FLitColour; }
    void SetLitColour(QRgb colour);
    // Whether the lit segments show; hidden, the box is its bare ground while its digit still
    // follows SetCurrentNumber, so that it shows the right one when they come back.
    bool SegmentsShown() const { return FSegmentsShown; }
    void SetSegmentsShown(bool shown);

    int Unit() const { return FUnit; }
    // Takes another grid unit: the box's new size, its segments drawn again; the digit stays.
    void SetUnit(int unit);

    // The segment pictures at the pixel ratio of the last paint (1 before any).
    const TSegment& Segment() const { return *FSegment; }
    // Where segment k (its mask bit) lies in the box.
    QRect SegmentRect(int segment) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint8 FCurrentNumber = 0;
    QRgb FLitColour = DisplayPalette::SegmentLit;
    bool FSegmentsShown = true;
    int FUnit;
    std::unique_ptr<TSegment> FSegment;
};
