#include "uScreenSizes.h"

#include <algorithm>

namespace {
// Width of the six digit boxes with their five gaps, in units.
constexpr int DigitsWidthUnits = 6 * 8 + 5;
// The display is 16 units of digits, the gauge and 5 rows: the window's top and bottom edges, the
// panel's two rows under the boxes and the row between panel and gauge.
constexpr int DigitsHeightUnits = 16;
constexpr int FixedRows = 5;

// The gauge's height for a unit: 25u/6, rounded to the nearest pixel.
constexpr int GaugeHeightOf(int unit)
{
    return (25 * unit + 3) / 6;
}

constexpr int DisplayHeightOf(int unit)
{
    return DigitsHeightUnits * unit + GaugeHeightOf(unit) + FixedRows;
}
} // namespace

int ScreenSizeRow(int userScreenSize)
{
    if (userScreenSize < 0 || userScreenSize >= int(ScreenSizes.size()))
        return FallbackScreenSize;
    return userScreenSize;
}

const TScreenSize& ScreenSizeAt(int userScreenSize)
{
    return ScreenSizes[size_t(ScreenSizeRow(userScreenSize))];
}

int ScreenSizeOfWidth(int screenWidth)
{
    for (size_t i = 0; i < ScreenSizes.size(); ++i) {
        if (ScreenSizes[i].Width == screenWidth)
            return int(i);
    }
    return -1;
}

TScreenSize FullWidthSize(int screenWidth, int heightAvailable)
{
    const int width = std::max(screenWidth, FullWidthMinimum);
    // The panel is width - 2 wide; the boxes leave at least one black column on either side.
    int unit = std::max(1, (width - 4) / DigitsWidthUnits);
    while (unit > 1 && DisplayHeightOf(unit) > heightAvailable)
        --unit;
    const int spare = width - 2 - DigitsWidthUnits * unit;
    return {width, FullWidthScreenSizeName, unit, (spare + 1) / 2, GaugeHeightOf(unit)};
}
