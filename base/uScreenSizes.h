#pragma once

#include <QStringView>
#include <array>

// The display's geometry, in units of a size's DigitUnit where it scales and in pixels where it
// does not. Six digit boxes sit side by side with a one-unit gap between neighbours; the gaps
// after the hours and after the minutes hold the colons.
inline constexpr int DigitCount = 6;
inline constexpr int DigitBoxWidthUnits = 8;
inline constexpr int DigitBoxHeightUnits = 16;
inline constexpr int DigitGapUnits = 1;
// The row of digits: six boxes and the five gaps between them.
inline constexpr int DigitsWidthUnits =
    DigitCount * DigitBoxWidthUnits + (DigitCount - 1) * DigitGapUnits;
// The window's edge, one pixel on every side around the panel and the gauge.
inline constexpr int DisplayEdge = 1;
// The panel's rows under the boxes, and the row between the panel and the gauge.
inline constexpr int PanelRowsUnderDigits = 2;
inline constexpr int PanelGaugeGap = 1;
// The rows of pixels the display has besides its digits and its gauge: 5.
inline constexpr int DisplayFixedRows = 2 * DisplayEdge + PanelRowsUnderDigits + PanelGaugeGap;

// The display's height for a digit unit and a gauge height: digits, gauge and the fixed rows.
constexpr int DisplayHeight(int unit, int gaugeHeight)
{
    return DigitBoxHeightUnits * unit + gaugeHeight + DisplayFixedRows;
}

// One screen size the display can be built for: the screen's width, the name the options window
// offers, and the display's digit grid unit, first digit's left margin and gauge height, all in
// pixels.
struct TScreenSize
{
    qint32 Width;
    QStringView Name;
    qint32 DigitUnit;
    qint32 LeftMargin;
    qint32 GaugeHeight;
};

// The sizes by their stored index (UserScreenSize).
inline constexpr std::array<TScreenSize, 5> ScreenSizes{{
    {640, u"640x480", 12, 1, 50},
    {800, u"800x600", 15, 2, 63},
    {1024, u"1024x768", 19, 8, 80},
    {1152, u"1152x864", 21, 20, 90},
    {1280, u"1280x1024", 24, 4, 100},
}};

// The index taken for a stored index outside the table, and for a screen of another width:
// the 800-pixel size.
inline constexpr int FallbackScreenSize = 1;

// The stored index of the size that fills the width of the chosen screen, whatever it is; its
// grid is worked out from that screen by FullWidthSize.
inline constexpr int FullWidthScreenSize = 5;
inline constexpr QStringView FullWidthScreenSizeName = u"Largeur de l'écran";

// The index itself for a valid index, FallbackScreenSize for anything else, so that the table
// is never read past its end.
int ScreenSizeRow(int userScreenSize);
// The size of a stored index, FallbackScreenSize's for one outside the table.
const TScreenSize& ScreenSizeAt(int userScreenSize);
// The size that fills a screen screenWidth pixels wide: the row of digits (DigitsWidthUnits)
// inside the panel, with at least one black column on either side, centred; the gauge about 25/6
// units high, as in the table. When the whole display (DisplayHeight) would be taller than
// heightAvailable, the unit shrinks until it fits. The unit is at least 1 and the width at least
// FullWidthMinimum, so any screen gives a display.
TScreenSize FullWidthSize(int screenWidth, int heightAvailable);
// The black columns a full-width display keeps at least between the panel's edge and the digits,
// on either side.
inline constexpr int FullWidthDigitMargin = 1;
// The digits at one pixel a unit, the window's edges and the margins on either side of them.
inline constexpr int FullWidthMinimum =
    DigitsWidthUnits + 2 * DisplayEdge + 2 * FullWidthDigitMargin;

// The index of the size whose width is screenWidth; -1 for a width that is none of them.
int ScreenSizeOfWidth(int screenWidth);
